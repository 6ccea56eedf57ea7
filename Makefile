# The two commands of the README:
#   make demo   sets up, builds, installs the plug-ins for you and renders the demo
#   make test   sets up, builds and runs every test (what CI runs)

BUILD       ?= build
BUILD_TYPE  ?= Release
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX_LV2  ?= $(HOME)/.lv2
PREFIX_VST3 ?= $(HOME)/.vst3
PREFIX_BIN  ?= $(HOME)/.local/bin
DEMO_DIR    ?= demo

ARTEFACTS = $(BUILD)/source/QUARVOTonra_artefacts/$(BUILD_TYPE)

.PHONY: demo test setup configure build install render-demo sanitize sanitize-asan sanitize-tsan sanitize-editors sanitize-files benchmark quality pictures editor-load ardour-compare clean

demo: install render-demo

# The sanitizer runs first, so that the whole suite's summary closes the output.
test: build
	$(MAKE) --no-print-directory sanitize sanitize-files
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

setup:
	bash scripts/setup

configure: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

install: build
	mkdir -p "$(PREFIX_LV2)" "$(PREFIX_VST3)" "$(PREFIX_BIN)"
	rm -rf "$(PREFIX_LV2)/QUARVO Tonra.lv2" "$(PREFIX_VST3)/QUARVO Tonra.vst3"
	cp -R "$(ARTEFACTS)/LV2/QUARVO Tonra.lv2" "$(PREFIX_LV2)/"
	cp -R "$(ARTEFACTS)/VST3/QUARVO Tonra.vst3" "$(PREFIX_VST3)/"
	cp "$(ARTEFACTS)/Standalone/QUARVO Tonra" "$(PREFIX_BIN)/quarvo-tonra"
	@echo "Installed: $(PREFIX_LV2)/QUARVO Tonra.lv2, $(PREFIX_VST3)/QUARVO Tonra.vst3, $(PREFIX_BIN)/quarvo-tonra"

render-demo: build
	@if [ -x "$(BUILD)/tools/tonra-render/tonra-render" ]; then \
	    "$(BUILD)/tools/tonra-render/tonra-render" --demo "$(DEMO_DIR)"; \
	else \
	    echo "The renderer is not part of this build yet."; \
	fi

# The plain C++ core under AddressSanitizer + UndefinedBehaviorSanitizer (all
# core tests) and ThreadSanitizer (the tests that cross threads).
sanitize: sanitize-asan sanitize-tsan

sanitize-asan: setup
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONRA_CORE_ONLY=ON \
	      -DTONRA_BUILD_BENCHMARKS=OFF -DTONRA_SANITIZE=address,undefined
	cmake --build $(BUILD)-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --test-dir $(BUILD)-asan --output-on-failure --no-tests=error -j $(JOBS)

sanitize-tsan: setup
	cmake -S . -B $(BUILD)-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONRA_CORE_ONLY=ON \
	      -DTONRA_BUILD_BENCHMARKS=OFF -DTONRA_SANITIZE=thread
	cmake --build $(BUILD)-tsan -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1 \
	    ctest --test-dir $(BUILD)-tsan --output-on-failure --no-tests=error -j $(JOBS) -R 'Thread'

# The plug-in's editor as hosts open it (VST3 and LV2 under Xvfb, automated,
# closed and reopened) under AddressSanitizer with its leak checker.
sanitize-editors: setup
	cmake -S . -B $(BUILD)-asan-plugin -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DTONRA_BUILD_BENCHMARKS=OFF -DTONRA_SANITIZE=address
	cmake --build $(BUILD)-asan-plugin -j $(JOBS) --target tonra_host_tests tonra_plugin_tests
	ASAN_OPTIONS=detect_leaks=1 $(BUILD)-asan-plugin/tests/tonra_plugin_tests --gtest_filter='*Editor*:*Overlay*:-EditorOnScreen*'
	ASAN_OPTIONS=detect_leaks=1 xvfb-run -a -s "-screen 0 1920x1080x24" \
	    $(BUILD)-asan-plugin/tests/tonra_plugin_tests --gtest_filter='EditorOnScreen*'
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/host/lsan-lv2-host.supp \
	    xvfb-run -a -s "-screen 0 1920x1080x24" \
	    $(BUILD)-asan-plugin/tests/tonra_host_tests_artefacts/RelWithDebInfo/tonra_host_tests --gtest_filter='*HostedEditor*'

# The hostile-input tables under AddressSanitizer and its leak checker: the
# readers and writers of states, presets, settings and audio in process,
# tonra-render as a process, and the VST3 and LV2 as a host loads them. A
# crash on a hostile file must show here, not on a user's machine.
HOSTILE_PLUGIN_TESTS = FileReading*:FileWriting*:XmlReading*:NumberText*:StateRestore*:PresetRobustness*:ParserFixture*:AppProperties*

sanitize-files: setup
	cmake -S . -B $(BUILD)-asan-plugin -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DTONRA_BUILD_BENCHMARKS=OFF -DTONRA_SANITIZE=address
	cmake --build $(BUILD)-asan-plugin -j $(JOBS) --target tonra_plugin_tests tonra_render_tests tonra_host_tests
	ASAN_OPTIONS=detect_leaks=1 $(BUILD)-asan-plugin/tests/tonra_plugin_tests --gtest_filter='$(HOSTILE_PLUGIN_TESTS)'
	ASAN_OPTIONS=detect_leaks=1 $(BUILD)-asan-plugin/tests/tonra_render_tests --gtest_filter='HostileInput*:RenderProcess*'
	# Crashes only here: the leak checker's own tracer dies at exit on the
	# thread-local block JUCE's VST3 wrapper leaves behind once the module is
	# unloaded ("DTLS ... Tracer caught signal 11"); leaks in the hosted
	# plug-ins are sanitize-editors' to find.
	ASAN_OPTIONS=detect_leaks=0 \
	    $(BUILD)-asan-plugin/tests/tonra_host_tests_artefacts/RelWithDebInfo/tonra_host_tests --gtest_filter='*HostileFiles*'

# The LV2 and the VST3 in Ardour 7, headless: session, preset, save, reopen,
# export, compared with tonra-render (installs Debian's ardour; not in CI).
ardour-compare: build
	bash scripts/setup --with-ardour
	bash scripts/ardour-compare --build $(BUILD)

# The header, browser, dialogs and overlays as PNG files in pictures/, drawn
# without a display.
pictures: configure
	cmake --build $(BUILD) -j $(JOBS) --target tonra-pictures
	$(BUILD)/tools/tonra-pictures/tonra-pictures pictures

# The editor's CPU in a window under Xvfb: idle on each page, and with the
# pitch view scrolling while a sung phrase plays through the processor.
editor-load: configure
	cmake --build $(BUILD) -j $(JOBS) --target tonra-editor-load
	xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD)/tools/tonra-editor-load/tonra-editor-load 15 --display-rate 60

benchmark: build
	$(BUILD)/benchmarks/tonra_benchmarks --benchmark_counters_tabular=true

# The voice DSP's quality on voices with a known pitch (a table of pitch
# errors and energy between the harmonics, the note choice's figures) and on
# real recorded voices from Debian's archive (installed by setup
# --with-voices), with a pitch plot per case in quality/. Not in CI.
quality: configure
	bash scripts/setup --with-voices
	cmake --build $(BUILD) -j $(JOBS) --target tonra-quality
	$(BUILD)/tools/tonra-quality/tonra-quality --out quality

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-asan-plugin
