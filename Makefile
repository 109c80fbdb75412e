# make run  - set up, build (Release) and run the bundled example (floorplan, vias, repair) in a fresh scratch directory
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
	@rm -rf $(RUNDIR) && mkdir -p $(RUNDIR)/n100-fp $(RUNDIR)/data/G_2
	@cp -r examples/. $(RUNDIR)/
	@cd $(RUNDIR) && $(CURDIR)/$(BUILD)/floorplanner
	@echo
	@echo "Results in $(RUNDIR):"
	@echo "  floorplan: n100-fp/n100_layer_<tier>.plt (gnuplot $(RUNDIR)/n100-fp/n100_layer_0.plt), n100-fp/cell.dat, n100_1.00.txt"
	@echo "  vias:      via_assignment.txt, vp_table1.txt, via_rt.txt, n100-fp/n100_0.0001_1.txt (fault-tolerance log)"
	@echo "  repair:    data/ILP_data.txt, data/ILP_Flow.txt (exact), data/Heu_data.txt, data/Heu_Flow.txt (heuristic)"

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: build
	@cmake --build $(BUILD) -j$(JOBS) --target bench_all -- --no-print-directory

clean:
	rm -rf $(BUILD) $(RUNDIR)
