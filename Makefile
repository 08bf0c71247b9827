# The two set-up commands: `make run` and `make test` (see README.md).

# Password of the demo user DEMO, read when the demo database is created and when the
# host logs in. A setting, not a secret: override it in the environment.
QUELVO_PASSWORD ?= quelvo
export QUELVO_PASSWORD

BUILD   ?= build
JOBS    ?= $(shell nproc)
DEMO_DB ?= $(BUILD)/demo.db

PACKAGES = cmake make g++ pkg-config qt6-base-dev libgl-dev libsqlite3-dev libpq-dev postgresql \
           libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation poppler-utils \
           libxlsxwriter-dev libcsv-dev unzip dpkg-dev

.PHONY: deps configure build test test-sanitized run bench deb clean

deps:
	@sh tools/install-deps.sh $(PACKAGES)

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Every test on SQLite, and the engine-crossed cases on PostgreSQL too: a private cluster is
# started on loopback for the run and stopped after it (tools/with-test-postgres.sh); where it
# cannot start, the script says so and the PostgreSQL cases skip.
test: build
	@sh tools/with-test-postgres.sh $(BUILD) sh -c 'cd "$$0" && ctest --output-on-failure -j $(JOBS) --timeout 600' $(BUILD)
	@$(MAKE) --no-print-directory test-sanitized

# The exported entries' tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZED ?= build-asan
ENTRY_TESTS = test_leak_probe test_com test_plugin_boundary test_plugin test_screen CNmDiZem
test-sanitized: deps
	@cmake -S . -B $(SANITIZED) -DCMAKE_BUILD_TYPE=Debug -DQUELVO_SANITIZE=ON >/dev/null
	cmake --build $(SANITIZED) -j $(JOBS) --target $(ENTRY_TESTS)
	cd $(SANITIZED) && ctest -L entries --output-on-failure -j $(JOBS) --timeout 600

run: build
	@[ -f $(DEMO_DB) ] || $(BUILD)/bin/quelvo-demo $(DEMO_DB)
	$(BUILD)/bin/quelvo-demo --summary $(DEMO_DB)
	$(BUILD)/bin/quelvo-host --database $(DEMO_DB) --user DEMO --company 5

# The PostgreSQL benchmark beside a private cluster, as the tests run.
bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; \
	  case $$b in *bench_postgres) sh tools/with-test-postgres.sh $(BUILD) $$b ;; *) $$b ;; esac; done

# The Debian package $(BUILD)/quelvo_<version>_<arch>.deb: the installed tree under /opt/quelvo,
# quelvo-host and quelvo-demo linked into /usr/bin; install it with `apt install ./quelvo_*.deb`.
deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SANITIZED)
