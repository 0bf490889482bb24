# The two commands of the README. Both install any missing Debian package first. `make run` builds
# only the program and the developer tools (build preset "run"), then opens the window. `make test`
# also checks the C++ files' format (scripts/check-format) and that every header's usage example
# is compiled (scripts/check-examples), runs the tests labelled "threads" again
# under ThreadSanitizer (presets tsan, inside the virtual X display of tests/run-gui, since some
# of them open windows), the window tests in a virtual X display (tests/run-gui), then
# cross-builds the Windows programs and runs their tests under Wine (tests/windows/run). A step
# whose tool is missing fails.
.PHONY: run test

run:
	scripts/install-deps
	cmake --preset dev
	cmake --build --preset run
	scripts/run-window

test:
	scripts/install-deps
	scripts/check-format
	scripts/check-examples
	cmake --preset ci
	cmake --build --preset ci
	fuzz/run-all
	ctest --preset ci
	cmake --preset tsan
	cmake --build --preset tsan
	tests/run-gui --preset=tsan
	tests/run-gui
	tests/windows/run
