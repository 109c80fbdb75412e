# make run  - set up, build (Release) and floorplan the bundled example in a fresh scratch directory
# make test - set up, build and run every test
# make bench - build the benchmarks (results printed by each benchmark program)
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
RUNDIR ?= $(CURDIR)/run

.PHONY: all setup build run test bench clean

all: build

setup:
	@scripts/setup

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) -- --no-print-directory

run: build
	@rm -rf $(RUNDIR) && mkdir -p $(RUNDIR)/n100-fp $(RUNDIR)/data
	@cp -r examples/. $(RUNDIR)/
	@cd $(RUNDIR) && $(CURDIR)/$(BUILD)/floorplanner
	@echo
	@echo "Outputs are in $(RUNDIR): the result table n100_*.txt there; the gnuplot scripts n100_layer_<tier>.plt (one per tier; view with: gnuplot $(RUNDIR)/n100-fp/n100_layer_0.plt) and the block boxes cell.dat in $(RUNDIR)/n100-fp."

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: build
	@cmake --build $(BUILD) -j$(JOBS) --target bench_all -- --no-print-directory

clean:
	rm -rf $(BUILD) $(RUNDIR)
