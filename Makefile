# Short commands over the CMake builds.
#   make            install what is missing, build the i386 and host targets
#   make bench      build the host library and qelcpbench only and run it in batch mode; its
#                   output files go to BENCH_OUT
#   make test       build and run every test: i386 under qemu-i386, host with ASan and UBSan, and
#                   in the host Release build the tests labelled `release` (the valgrind checks)
#   make perf       time the host build against OpenSSL (needs ../shared/perf)
# Variables: BUILD (build root), TARGETS (subset of: i386 host host-san), TEST_TARGETS,
# CTEST_ARGS (e.g. CTEST_ARGS='-R ^hash$$', in single quotes), JOBS.
BUILD      ?= build
JOBS       ?= $(shell nproc)
TARGETS    ?= i386 host
TEST_TARGETS ?= i386 host-san host
CTEST_ARGS ?=
BENCH_OUT  ?= $(BUILD)/bench-results
BENCH_ARGS ?=

cfg_i386     = -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/i386.cmake -DCMAKE_BUILD_TYPE=Release
cfg_host     = -DCMAKE_BUILD_TYPE=Release
cfg_host-san = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_SANITIZE=ON

# What make test builds and runs in a target: everything, except in host (Release), where it
# builds the programs of the tests labelled `release` (valgrind cannot run sanitized code) and
# runs those; tests/reached checks that every defined test is run by one of the three.
test_build_host = --target qel_release_tests
test_ctest_host = -L release

.PHONY: all deps bench test perf clean

all: deps $(addprefix build-,$(TARGETS))

deps:
	@scripts/install-deps.sh

# $(call build,TARGET[,cmake --build options]): configure the target's folder and build in it.
build = cmake -S . -B $(BUILD)/$(1) $(cfg_$(1)) >/dev/null && \
        cmake --build $(BUILD)/$(1) -j $(JOBS) $(2) -- --no-print-directory

build-%: deps
	@$(call build,$*)

test-build-%: deps
	@$(call build,$*,$(test_build_$*))

test: $(addprefix test-build-,$(TEST_TARGETS))
	@$(foreach t,$(TEST_TARGETS),echo "== tests: $(t)" && \
	  (cd $(BUILD)/$(t) && ctest --output-on-failure -j $(JOBS) $(test_ctest_$(t)) $(CTEST_ARGS)) && ) true

# Batch mode (-B): never waits for console input. Console copy, results, parameter names,
# summary and end-of-run file: qelcpbench.txt, .csv, _name.csv, _sum.csv, .end in BENCH_OUT.
bench: deps
	@$(call build,host,--target qelcpbench)
	@mkdir -p $(BENCH_OUT)
	$(BUILD)/host/bench/qelcpbench -B -l$(abspath $(BENCH_OUT)) -o -r -q -u -g $(BENCH_ARGS) </dev/null
	@echo "== output files in $(BENCH_OUT)"

perf: deps
	@$(call build,host,--target qelcp_ssse3)
	../shared/perf/vs-openssl $(BUILD)/host/library/libqelcp_ssse3.so

clean:
	rm -rf $(BUILD)
