# make play  - install what the game needs, build it, and play in a window
# make test  - install what the tests need too, build, and run every test (plus a sanitizer build)
# make test-lean - build and run the everyday tests: all but those labelled long
# DEPS=skip   - do not check or install Debian packages (libraries from elsewhere)
# make fresh-check - run the README's commands in a fresh Debian root (root, network; by hand)
# make format / make format-check - apply / check .clang-format on every C++ file
# make assets - write every generated asset again from tools/
# make web   - the browser build in build-web/ (quarry.html .js .wasm .data) and its node program
# make serve - serve build-web/ on 127.0.0.1:8000 (PORT=...) to play it in a browser
# make test-web - the node and browser tests of the web build
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
BALANCE_JOBS ?= 4
WEB_BUILD ?= build-web
PORT ?= 8000

.PHONY: deps deps-game configure configure-game build play test test-fast test-lean test-asan bench clean format format-check assets fresh-check

deps:
ifeq ($(DEPS),skip)
	@echo "DEPS=skip: not checking the system's packages"
else
	bash scripts/install-deps.sh test
endif

deps-game:
ifeq ($(DEPS),skip)
	@echo "DEPS=skip: not checking the system's packages"
else
	bash scripts/install-deps.sh game
endif

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARRY_TESTS=ON -DQUARRY_BENCH=ON

# A first configure for playing leaves the tests out; one that `make test`
# made keeps them (their libraries are installed then).
configure-game: deps-game
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DQUARRY_TESTS=OFF -DQUARRY_BENCH=OFF)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the game: no tests, no benchmarks, none of their packages.
play: configure-game
	cmake --build $(BUILD) -j $(JOBS) --target quarry
	./$(BUILD)/quarry

# Every test of the build (CI's run); test-lean leaves out those labelled long.
test-fast: build
	bash scripts/run-tests.sh $(BUILD) --all

test-lean: build
	bash scripts/run-tests.sh $(BUILD)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARRY_SANITIZE=ON -DQUARRY_TESTS=ON -DQUARRY_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 bash scripts/run-tests.sh $(ASAN_BUILD) -LE e2e

.PHONY: fuzz fuzz-short soak
# The save and prefab readers under libFuzzer: a short run in CI, a long one here.
fuzz-short: deps
	bash scripts/fuzz.sh 15

fuzz: deps
	bash scripts/fuzz.sh $(or $(FUZZ_SECONDS),600)

# Hours of game time with workers; RSS, save and log sizes reported. Not in CI.
soak: build
	bash scripts/soak.sh ./$(BUILD)/quarry $(or $(SOAK_HOURS),4)

test: test-fast test-asan fuzz-short test-web

.PHONY: web serve test-web
web: deps
	JOBS=$(JOBS) bash scripts/web/build.sh $(WEB_BUILD)

serve: web
	@echo "http://127.0.0.1:$(PORT)/quarry.html  (from a phone: see README, Playing in a browser)"
	python3 -m http.server $(PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)

test-web: web
	bash scripts/web/run-tests.sh $(WEB_BUILD)

bench: build
	for b in $(BUILD)/bench_*; do $$b; done
	bash bench/start_memory.sh $(BUILD)
	bash bench/window_frames.sh $(BUILD)

# 30 game minutes of a full crowd (five workers a mine) in two mines: none stranded, all delivering
.PHONY: workers-soak
workers-soak: build
	QUARRY_CROWD_MINUTES=30 bash tests/e2e/characters_crowd.sh $(BUILD)/quarry .

# The README's commands, as written, in a debootstrap root of Debian 12: the
# time they take, the disk they use and the packages they install. Needs
# root, debootstrap and the network; takes 10-20 minutes. Not run by CI.
fresh-check:
	bash scripts/fresh-check.sh

format:
	bash scripts/format.sh

format-check:
	bash scripts/format.sh --check

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz $(WEB_BUILD)

assets:
	for g in tools/gen_*.py; do python3 $$g || exit 1; done

# make balance - the bot plays the first world of 10 fresh games twice, fast
# (fast-N.json) and as a person plays (human-N.json); per mode a table of
# milestone medians and ranges and the waits between milestones, and a money
# chart per game under $(BUILD)/balance/
.PHONY: balance
balance: build
	rm -rf $(BUILD)/balance
	python3 tools/balance.py run $(BUILD)/quarry $(BUILD)/balance --prefix fast --seeds 1-10 --jobs $(BALANCE_JOBS)
	python3 tools/balance.py run $(BUILD)/quarry $(BUILD)/balance --prefix human --human --game-time 3600 --seeds 1-10 --jobs $(BALANCE_JOBS)
	(echo "== fast bot"; python3 tools/balance.py table $(BUILD)/balance/fast-*.json; echo; \
	 echo "== as a person plays (--autoplay-human)"; python3 tools/balance.py table $(BUILD)/balance/human-*.json) \
	  | tee $(BUILD)/balance/table.txt
	(echo "== fast bot"; python3 tools/balance.py waits $(BUILD)/balance/fast-*.json; echo; \
	 echo "== as a person plays (--autoplay-human)"; python3 tools/balance.py waits $(BUILD)/balance/human-*.json) \
	  | tee $(BUILD)/balance/waits.txt
	for r in $(BUILD)/balance/*-*.json; do python3 tools/balance.py chart $$r $${r%.json}.png; done
