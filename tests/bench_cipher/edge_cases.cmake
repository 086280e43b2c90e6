# Edge cases of the cipher benchmarks through -d values, one batch run each: the console must
# match EXPECT, must not match REJECT (when given), and the CSV rows of the function must be
# ROWS, given as "<in-place mark>/<length>/<third cell>/<fourth cell>" in order, separated by
# blanks.
#   -DPROGRAM=<path> [-DEMULATOR=<runner>] -DWORKDIR=<dir>
# A case: "function | -d options (a comma separates list values) | EXPECT | REJECT | ROWS".
set(fail "--QEL FAIL\\. status = ")
set(cases
    # Lengths are rounded up to 16 for AES and SMS4 (100 measured as 112); 32768 stays.
    "qelsAESEncryptCTR|-dlength=100,32768 -dkeyBitSize=128|-OK|FAIL\\. |-/112/128/128 -/32768/128/128 I/112/128/128 I/32768/128/128"
    # A 160-bit AES key is skipped without a FAIL line in the mode tests...
    "qelsAESDecryptCBC|-dlength=16 -dkeyBitSize=160,256|-OK|FAIL\\. |-/16/256/- I/16/256/-"
    "qelsAESEncryptECB|-dlength=16 -dkeyBitSize=160|-- Fail while initialization of function data|FAIL\\. |"
    # ...but ends the key-expansion test with one: 128 after it is not measured.
    "qelsAESInit|-dkeyLen=160,128|${fail}-15 in qelsAESInit.*-FUNCFAIL +qelsAESInit||"
    # Shorter keys are skipped after the memory line; 130 bits is measured as 128 bits.
    "qelsAESInit|-dkeyLen=4,130|Memory fail: can't allocate 0 bytes.*-OK +qelsAESInit|FAIL\\. |-/130/-/-"
    "qelsAESEncryptCFB|-dlength=32 -dblockSize=3|${fail}-1005 in qelsAESEncryptCFB.*-FUNCFAIL||"
    "qelsAESDecryptOFB|-dlength=32 -dblockSize=17|${fail}-1014 in qelsAESDecryptOFB.*-FUNCFAIL||"
    "qelsAESEncryptCTR|-dlength=32 -dctrNumBitSize=0|${fail}-1012 in qelsAESEncryptCTR.*-FUNCFAIL||"
    "qelsAESDecryptCTR|-dlength=32 -dctrNumBitSize=129|${fail}-1012 in qelsAESDecryptCTR.*-FUNCFAIL||"
    # Triple DES takes lengths as given: 12 is refused by ECB, measured by CFB with segment 4.
    "qelsTDESEncryptECB|-dlength=12|${fail}-1005 in qelsTDESEncryptECB.*-FUNCFAIL||"
    "qelsTDESDecryptCFB|-dlength=12|-OK|FAIL\\. |-/12/-/4 I/12/-/4"
    "qelsTDESEncryptCFB|-dlength=8 -dcfbBlkSize=3|${fail}-1005 in qelsTDESEncryptCFB||"
    "qelsTDESDecryptCFB|-dlength=8 -dcfbBlkSize=9|${fail}-1003 in qelsTDESDecryptCFB||"
    "qelsTDESEncryptOFB|-dlength=8 -dofbBlkSize=9 -dcfbBlkSize=3|${fail}-1014 in qelsTDESEncryptOFB||"
    "qelsTDESEncryptCTR|-dlength=8 -dctrNumBitSize=0|${fail}-1012 in qelsTDESEncryptCTR||"
    "qelsTDESDecryptCTR|-dlength=8 -dctrNumBitSize=65|${fail}-1012 in qelsTDESDecryptCTR||"
    # An OFB segment size reaches the OFB tests only.
    "qelsTDESEncryptCFB|-dlength=8 -dofbBlkSize=9|-OK|FAIL\\. |-/8/-/4 I/8/-/4"
    # A length of 0 skips every triple-DES combination after the memory line.
    "qelsTDESEncryptCBC|-dlength=0|Memory fail: can't allocate 0 bytes.*-- Fail while initialization|FAIL\\. |"
    # SMS4: a 256-bit key is measured, keys of 8 to 127 bits are skipped without a FAIL line.
    "qelsSMS4EncryptECB|-dlength=16 -dkeyBitSize=64,256,8|-OK|FAIL\\. |-/16/256/- I/16/256/-"
    "qelsSMS4EncryptOFB|-dlength=33 -dblockSize=0|${fail}-1014 in qelsSMS4EncryptOFB||"
    # RC4: any positive length; 0 is skipped after the memory line.
    "qelsARCFourDecrypt|-dmessage_Length=0,1,3|Memory fail: can't allocate 0 bytes.*-OK|FAIL\\. |-/1/-/- -/3/-/-")

file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
set(failures "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(LENGTH parts n)
  list(GET parts 0 func)
  list(GET parts 1 args)
  list(GET parts 2 expect)
  set(reject "")
  set(rows "")
  if(n GREATER 3)
    list(GET parts 3 reject)
  endif()
  if(n GREATER 4)
    list(GET parts 4 rows)
  endif()
  string(REPLACE "," "\\;" args "${args}")
  separate_arguments(args UNIX_COMMAND "${args}")
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} -B -f=${func} -dMethod=Manual -dNumLoops=2 ${args}
                          -r${WORKDIR}/rows.csv
                  WORKING_DIRECTORY ${WORKDIR} INPUT_FILE /dev/null OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE rc)
  string(APPEND out "${err}")
  set(got "")
  if(rows)
    set(rows " ${rows}")
  endif()
  file(STRINGS ${WORKDIR}/rows.csv lines REGEX "^${func},")
  foreach(line IN LISTS lines)
    string(REPLACE "," ";" cells "${line}")
    list(GET cells 2 mark)
    list(GET cells 3 len)
    list(GET cells 4 third)
    list(GET cells 5 fourth)
    string(APPEND got " ${mark}/${len}/${third}/${fourth}")
  endforeach()
  if(NOT rc EQUAL 0 OR NOT out MATCHES "${expect}" OR (reject AND out MATCHES "${reject}") OR NOT got STREQUAL rows)
    string(APPEND failures "\n== ${c}\n   exit ${rc}, rows '${got}'\n${out}")
  endif()
  file(REMOVE ${WORKDIR}/rows.csv)
endforeach()
if(failures)
  message(FATAL_ERROR "edge cases failed:${failures}")
endif()
