@echo off
rem Stand-in for a port's asset step: reads the game files brought in from the disc and
rem unpacks what the game needs into a data folder.  unpack.cmd <game folder> <data folder>
rem Prints the progress markers and counted lines that launcher.ini's [step.unpack] names.
rem (Kept to plain lines and calls: blocks in parentheses differ between interpreters.)
setlocal
set "game=%~1"
rem The data folder as a full path, so it stays right after the pushd below.
set "data=%~f2"
echo Reading the disc files in %game%
if not exist "%game%\default.xbe" goto :no_disc
if not exist "%data%" mkdir "%data%"
echo Unpacking the media folder
pushd "%game%\media"
for %%f in (*) do call :unpack "%%f"
popd
echo Checking %~2\lanternfall.pak
if not exist "%data%\lanternfall.pak" goto :no_pak
echo Unpacked the game data.
exit /b 0

:unpack
copy /y "%~1" "%data%\%~nx1" >nul
if not exist "%data%\%~nx1" goto :copy_failed
echo   unpacked media\%~nx1
exit /b 0

:no_disc
echo error: %game%\default.xbe is missing: bring in the game files first
exit /b 2
:no_pak
echo error: lanternfall.pak was not on the disc
exit /b 1
:copy_failed
echo error: could not write %data%
exit /b 1
