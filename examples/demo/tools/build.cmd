@echo off
rem Stand-in for a port's compile step. A real port recompiles the game's default.xbe here;
rem this one prints what a Ninja build prints ([n/total] lines, which the launcher counts for
rem its progress bar) and "links" the stand-in game program, staged in tools\, into bin\.
rem (Kept to plain lines and calls: blocks in parentheses differ between interpreters.)
echo -- Configuring Lanternfall from game\default.xbe
if not exist game\default.xbe goto :no_disc
if not exist tools\demo-game.exe goto :not_staged
echo -- Configuring done
echo [1/9] Compiling src\main.cpp
echo [2/9] Compiling src\render.cpp
echo [3/9] Compiling src\audio.cpp
echo [4/9] Compiling src\input.cpp
echo [5/9] Compiling src\world.cpp
echo [6/9] Compiling src\lantern.cpp
echo [7/9] Compiling src\weather.cpp
echo [8/9] Compiling src\saves.cpp
echo [9/9] Compiling src\menus.cpp
echo Linking bin\demo-game.exe
if not exist bin mkdir bin
call :link demo-game.exe
if errorlevel 1 exit /b 1
call :link demo-game-gui.exe
if errorlevel 1 exit /b 1
echo Build succeeded: bin\demo-game.exe
exit /b 0

:link
if exist bin\%1 del /q bin\%1
copy /y tools\%1 bin\%1 >nul
if exist bin\%1 exit /b 0
echo error: could not write bin\%1
exit /b 1

:no_disc
echo error: game\default.xbe is missing: bring in the game files first
exit /b 2
:not_staged
echo error: tools\demo-game.exe is missing: stage the demo with  cmake --build [build] --target demo
exit /b 2
