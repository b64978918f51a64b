@echo off
rem The demo's "build tools" check: a real port checks for its compiler, CMake, Python ...
rem It succeeds when the demo's tool scripts are all in place.
if not exist "%~dp0unpack.cmd" exit /b 1
if not exist "%~dp0build.cmd" exit /b 1
echo Lanternfall demo build tools 1.0
