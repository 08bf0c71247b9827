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

.PHONY: deps configure build test test-sanitized test-x86 run bench deb clean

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
	@$(MAKE) --no-print-directory test-x86
	@$(MAKE) --no-print-directory test-sanitized

# The exported entries' tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZED ?= build-asan
ENTRY_TESTS = test_leak_probe test_com test_plugin_boundary test_plugin test_screen CNmDiZem
test-sanitized: deps
	@cmake -S . -B $(SANITIZED) -DCMAKE_BUILD_TYPE=Debug -DQUELVO_SANITIZE=ON >/dev/null
	cmake --build $(SANITIZED) -j $(JOBS) --target $(ENTRY_TESTS)
	cd $(SANITIZED) && ctest -L entries --output-on-failure -j $(JOBS) --timeout 600

# The exported entries built for 32-bit x86 and called from assembly as the host calls them
# (tests/x86). Needs gcc's multilib and Debian's i386 Qt, so an amd64 Debian; where they cannot be
# installed, it says so and skips: a machine without the 32-bit platform fails nothing.
X86_BUILD ?= build-x86
X86_PACKAGES = gcc-multilib g++-multilib qt6-base-dev:i386 libgtest-dev:i386 libgmock-dev:i386
test-x86:
	@if [ "$$(dpkg --print-architecture 2>/dev/null)" != amd64 ]; then \
	  echo "test-x86: skipped: 32-bit x86 builds here only on an amd64 Debian"; \
	elif ! sh tools/install-deps.sh $(X86_PACKAGES); then \
	  echo "test-x86: skipped: the 32-bit x86 packages cannot be installed on this machine"; \
	else \
	  { [ -f $(X86_BUILD)/CMakeCache.txt ] || cmake -S . -B $(X86_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DQUELVO_X86_ENTRIES=ON --toolchain cmake/i386-linux-gnu.cmake >/dev/null; } && \
	  cmake --build $(X86_BUILD) -j $(JOBS) && \
	  cd $(X86_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600; \
	fi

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
	rm -rf $(BUILD) $(SANITIZED) $(X86_BUILD)
