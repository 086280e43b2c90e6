# Short commands over the CMake builds.
#   make            install what is missing, build the i386 and host targets
#   make bench      build everything and run qelcpbench in batch mode (host build); its output
#                   files go to BENCH_OUT
#   make test       build and run every test: i386 under qemu-i386, host with ASan and UBSan
#   make perf       time the host build against OpenSSL (needs ../shared/perf)
# Variables: BUILD (build root), TARGETS (subset of: i386 host host-san), CTEST_ARGS (e.g. -R hash).
BUILD      ?= build
JOBS       ?= $(shell nproc)
TARGETS    ?= i386 host
TEST_TARGETS ?= i386 host-san
CTEST_ARGS ?=
BENCH_OUT  ?= $(BUILD)/bench-results
BENCH_ARGS ?=

cfg_i386     = -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/i386.cmake -DCMAKE_BUILD_TYPE=Release
cfg_host     = -DCMAKE_BUILD_TYPE=Release
cfg_host-san = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_SANITIZE=ON

.PHONY: all deps bench test perf clean

all: deps $(addprefix build-,$(TARGETS))

deps:
	@scripts/install-deps.sh

build-%: deps
	@cmake -S . -B $(BUILD)/$* $(cfg_$*) >/dev/null
	@cmake --build $(BUILD)/$* -j $(JOBS) -- --no-print-directory

test: $(addprefix build-,$(TEST_TARGETS))
	@for t in $(TEST_TARGETS); do \
	  echo "== tests: $$t"; \
	  (cd $(BUILD)/$$t && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)) || exit 1; \
	done

# Batch mode (-B): never waits for console input. Console copy, results, parameter names,
# summary and end-of-run file: qelcpbench.txt, .csv, _name.csv, _sum.csv, .end in BENCH_OUT.
bench: all
	@mkdir -p $(BENCH_OUT)
	$(BUILD)/host/bench/qelcpbench -B -l$(abspath $(BENCH_OUT)) -o -r -q -u -g $(BENCH_ARGS) </dev/null
	@echo "== output files in $(BENCH_OUT)"

perf: build-host
	../shared/perf/vs-openssl $(BUILD)/host/library/libqelcp_ssse3.so

clean:
	rm -rf $(BUILD)
