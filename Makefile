# make play  - install what is missing, build, and play in a window
# make test  - install what is missing, build, and run every test (plus a sanitizer build)
# make assets - write every generated asset again from tools/
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
BALANCE_JOBS ?= 4

.PHONY: deps configure build play test test-fast test-asan bench clean assets

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/quarry

test-fast: build
	bash scripts/run-tests.sh $(BUILD)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARRY_SANITIZE=ON -DQUARRY_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 bash scripts/run-tests.sh $(ASAN_BUILD) -LE e2e

test: test-fast test-asan

bench: build
	for b in $(BUILD)/bench_*; do $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

assets:
	for g in tools/gen_*.py; do python3 $$g || exit 1; done

# make balance - the bot plays 10 fresh games; a table of milestone medians and
# ranges, and a money chart per game under $(BUILD)/balance/
.PHONY: balance
balance: build
	rm -rf $(BUILD)/balance
	python3 tools/balance.py run $(BUILD)/quarry $(BUILD)/balance --seeds 1-10 --jobs $(BALANCE_JOBS)
	python3 tools/balance.py table $(BUILD)/balance/seed-*.json | tee $(BUILD)/balance/table.txt
	for r in $(BUILD)/balance/seed-*.json; do python3 tools/balance.py chart $$r $${r%.json}.png; done
