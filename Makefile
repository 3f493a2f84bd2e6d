# Everything a fresh Debian 12 machine needs: `make run` and `make test` install, configure and build first.
JOBS ?= $(shell nproc)
RELEASE := build/release
TESTTREE := build/test
FUZZTREE := build/fuzz
BENCHTREE := build/bench

.PHONY: all deps release run test bench fuzz package screenshot windows windows-test clean

all: release

deps:
	scripts/install-deps

release: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELBROOK_BUILD_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

run: release
	$(RELEASE)/src/ui/velbrook

test: deps
	cmake -S . -B $(TESTTREE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELBROOK_SANITIZE=ON -DVELBROOK_WERROR=ON
	cmake --build $(TESTTREE) -j $(JOBS)
	ctest --test-dir $(TESTTREE) --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCHTREE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELBROOK_BUILD_TESTS=OFF -DVELBROOK_BUILD_BENCH=ON
	cmake --build $(BENCHTREE) -j $(JOBS)

# Each target runs FUZZ_SECONDS over its corpus fuzz/corpus-NAME (kept) and build/fuzz/corpus-NAME (what it found).
# Only the fuzz targets are built. The merge's plain scan costs rows x lines, so its inputs stay short.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= strfile diagnostics merge csv po xliff
FUZZ_FLAGS_strfile := -max_len=65536
FUZZ_FLAGS_diagnostics := -max_len=65536
FUZZ_FLAGS_merge := -max_len=1024 -len_control=0
FUZZ_FLAGS_csv := -max_len=4096
FUZZ_FLAGS_po := -max_len=65536
FUZZ_FLAGS_xliff := -max_len=65536
fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZTREE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELBROOK_BUILD_TESTS=OFF \
	    -DVELBROOK_BUILD_UI=OFF -DVELBROOK_BUILD_FUZZ=ON -DVELBROOK_WERROR=ON
	cmake --build $(FUZZTREE) -j $(JOBS) --target $(addsuffix _fuzzer,$(FUZZ_TARGETS))
	mkdir -p fuzz/artifacts
	$(foreach t,$(FUZZ_TARGETS),mkdir -p $(FUZZTREE)/corpus-$(t) && \
	    $(FUZZTREE)/fuzz/$(t)_fuzzer -max_total_time=$(FUZZ_SECONDS) $(FUZZ_FLAGS_$(t)) \
	        -artifact_prefix=fuzz/artifacts/$(t)- $(FUZZTREE)/corpus-$(t) fuzz/corpus-$(t) && ) true

PACKAGETREE := build/package
package: deps
	cmake -S . -B $(PACKAGETREE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELBROOK_BUILD_TESTS=OFF
	cmake --build $(PACKAGETREE) -j $(JOBS)
	rm -f $(PACKAGETREE)/*.deb
	cd $(PACKAGETREE) && cpack
	scripts/test-package $(PACKAGETREE)/*.deb

# The window with the samples merged, on a virtual X display, as docs/screenshot.png: the changed characters of the
# 更新 rows marked, and the tooltip of one of them with both texts. Then its save dialog, as a Japanese desktop shows
# it, as docs/save-dialog.png; then the carry of old_en.str onto the samples: its save prompt with its check box
# (docs/carry-dialog.png) and the to-do list's (docs/todo-dialog.png); then the translation old_en.str opened beside
# them, a row's 訳文 being edited, as docs/translation.png. The samples are copied into a new, empty home folder,
# where the dialogs open: the pictures show no folder of the machine they were taken on.
screenshot: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELBROOK_BUILD_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS) --target velbrook-screenshot
	scratch=$$(mktemp -d) && trap 'rm -rf "$$scratch"' EXIT && home=$$scratch/user && mkdir "$$home" && \
	cp samples/old.str samples/new.str samples/old_en.str "$$home/" && \
	xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
	    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$$home" QT_QPA_PLATFORM=xcb LC_ALL=ja_JP.UTF-8 \
	    $(RELEASE)/src/ui/velbrook-screenshot docs/screenshot.png --tooltip IDS_NPC_GREETING \
	    --save-dialog docs/save-dialog.png --carry-dialog docs/carry-dialog.png --todo-dialog docs/todo-dialog.png \
	    --translation "$$home/old_en.str" --original "$$home/old.str" --translation-picture docs/translation.png \
	    "$$home/old.str" "$$home/new.str"

# The Windows programs, cross-built with mingw-w64: ICU and qtbase are built once into build/windows/deps (about
# 68 minutes on a new 2-core machine, qtbase alone about 45), then the project, packed as
# build/windows/velbrook-windows-x64.zip and as the setup program build/windows/velbrook-windows-x64-setup.exe.
windows:
	scripts/install-deps --windows
	JOBS=$(JOBS) scripts/build-windows-deps
	JOBS=$(JOBS) scripts/build-windows

# Runs the Windows test programs, the CLI against the Linux build, the window and the setup program under Wine
# (LANG=ja_JP.UTF-8).
windows-test:
	scripts/install-deps --windows
	JOBS=$(JOBS) scripts/test-windows

clean:
	rm -rf build
