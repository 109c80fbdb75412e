# make run  - set up, build the program (Release) and run the bundled example (floorplan, vias,
#             repair) in a fresh scratch directory, then draw every tier's plot script as a PNG;
#             CIRCUIT=tests/data/gsrc/n300 runs that circuit's bookshelf files instead of the
#             example's, LAYERS=4 sets the tier count of the example's fl.prm, RUNDIR=dir runs in
#             another directory than ./run
# make test - set up, build everything (the benchmarks too) with warnings as errors (FP_WERROR)
#             in a build directory of its own (TEST_BUILD, ./build-test), run every test and print
#             why each skipped test was skipped; .ci/run runs it
# make bench - build the benchmarks (results printed by each benchmark program)
# The program's build (BUILD, ./build) and the test build keep their own objects, so that
# alternating make run and make test rebuilds neither.
BUILD ?= build
TEST_BUILD ?= build-test
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
RUNDIR ?= $(CURDIR)/run
CIRCUIT ?=
LAYERS ?=

.PHONY: all setup configure build run test bench clean

all: build

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DFP_WERROR=OFF $(CMAKE_OPTIONS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS) -- --no-print-directory

run: configure
	@cmake --build $(BUILD) -j$(JOBS) --target floorplanner -- --no-print-directory
	@rm -rf $(RUNDIR) && mkdir -p $(RUNDIR)/n100-fp $(RUNDIR)/data/G_2
	@cp -r examples/. $(RUNDIR)/
	@if [ -n "$(CIRCUIT)" ]; then for e in blocks pl nets; do \
	  cp "$(abspath $(CIRCUIT)).$$e" "$(RUNDIR)/n100.$$e" || exit 1; done; fi
	@if [ -n "$(LAYERS)" ]; then sed -i 's/^layers .*/layers $(LAYERS)/' $(RUNDIR)/fl.prm; fi
	@cd $(RUNDIR) && $(abspath $(BUILD))/floorplanner
	@echo
	@echo "Plots (gnuplot, drawn by scripts/plot_png):"
	@scripts/plot_png $(RUNDIR)/n100-fp/n100_layer_*.plt
	@echo
	@echo "Results in $(RUNDIR):"
	@echo "  floorplan: n100-fp/n100_layer_<tier>.plt and .png, n100-fp/cell.dat (blocks at z = 500 x tier), n100_1.00.txt"
	@echo "  vias:      via_assignment.txt, vp_table1.txt, via_rt.txt, n100-fp/n100_0.0001_1.txt (fault-tolerance log)"
	@echo "  repair:    data/ILP_data.txt, data/ILP_Flow.txt (exact), data/Heu_data.txt, data/Heu_Flow.txt (heuristic)"

test: setup
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Release -DFP_WERROR=ON $(CMAKE_OPTIONS) >/dev/null
	@cmake --build $(TEST_BUILD) -j$(JOBS) --target all bench_all -- --no-print-directory
	@cd $(TEST_BUILD) && { ctest --output-on-failure -j$(JOBS); status=$$?; \
	  $(CURDIR)/scripts/skip_reasons Testing/Temporary/LastTest.log; exit $$status; }

bench: build
	@cmake --build $(BUILD) -j$(JOBS) --target bench_all -- --no-print-directory

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(RUNDIR)
