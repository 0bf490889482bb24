# The two commands of the README. Both install any missing Debian package first. `make test` also
# checks the C++ files' format (scripts/check-format), runs the threaded health, update-job and
# program-end tests under ThreadSanitizer (preset tsan; the program-end ones in a virtual X
# display), the window tests in a virtual X display (tests/run-gui), then cross-builds the Windows
# programs and runs their tests under Wine (tests/windows/run).
.PHONY: run test

run:
	scripts/install-deps
	cmake --preset dev
	cmake --build --preset dev
	scripts/run-window

test:
	scripts/install-deps
	scripts/check-format
	cmake --preset ci
	cmake --build --preset ci
	fuzz/run-all
	ctest --preset ci
	cmake --preset tsan && cmake --build --preset tsan && build/tsan/tests/varnlo_health_tests --gtest_brief=1 --gtest_filter='ReporterTest.*:WatchdogThread.*:ThreadStack.*:HooksTest.*Thread*:DiagnosticsPostTest.TheReporter*:HealthFilesTest.Threads*:ProgramThreads.*'
	build/tsan/tests/varnlo_ui_runctl_tests --gtest_brief=1 --gtest_filter='UpdateReducer*:UpdatePump*:Require*:RunBlock*:Compare*:CheckForUpdates*:InstallUpdate*:RestartTest*:ReleaseRestart*:StartProgramIn*:UpdateWorkers*'
	xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" build/tsan/tests/varnlo_app_tests --gtest_brief=1 --gtest_filter='NormalStartDeathTest.*:Program.TheCloseEndsAtOnceWhileADiagnosticsPostStalls:RenderCheck.BuildsTheWindowWithdrawnWithoutThreadsInsideItsFolder'
	tests/run-gui
	tests/windows/run
