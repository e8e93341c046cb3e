REM @@@@@@@@@@@@@@@@
@echo off
echo Hallo Welt
