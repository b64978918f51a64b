# Checks that the built launcher stands on its own on a clean Windows: a 64-bit GUI program that
# imports only system DLLs and carries its application manifest, whose assembly version is the
# launcher's own, and (read back with windres, when given) a version resource of that version.
#   cmake -DEXE=<corvane.exe> -DOBJDUMP=<objdump> -DVERSION=<a.b.c.d> [-DWINDRES=<windres>]
#         -P check-exe.cmake
execute_process(COMMAND "${OBJDUMP}" -p "${EXE}" OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump could not read ${EXE}")
endif()

set(problems)
if(NOT VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    list(APPEND problems "no version to check against (-DVERSION=a.b.c.d)")
endif()
if(NOT headers MATCHES "file format pei-x86-64")
    list(APPEND problems "not a 64-bit Windows program")
endif()
if(NOT headers MATCHES "Subsystem[ \t]+0+2[ \t]")
    list(APPEND problems "not of the GUI subsystem")
endif()

set(system_dlls
    kernel32 user32 gdi32 comctl32 uxtheme gdiplus windowscodecs ole32 oleaut32 shell32 shlwapi
    bcrypt msimg32 dwmapi advapi32 comdlg32 version oleacc psapi ntdll msvcrt ucrtbase)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
foreach(line IN LISTS imports)
    string(REGEX REPLACE "DLL Name: " "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" name)
    string(REGEX REPLACE "\\.dll$" "" name "${name}")
    list(FIND system_dlls "${name}" known)
    if(known EQUAL -1 AND NOT name MATCHES "^api-ms-win-")
        list(APPEND problems "imports ${dll}, which a clean Windows does not have")
    endif()
endforeach()

# The manifest is UTF-8 text inside the resources.
file(STRINGS "${EXE}" manifest_lines REGEX "assemblyIdentity|requestedExecutionLevel|dpiAwareness|activeCodePage")
string(JOIN "\n" manifest "${manifest_lines}")
foreach(needed
        "name=\"corvane\" version=\"${VERSION}\""
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""
        "level=\"asInvoker\""
        "PerMonitorV2"
        ">UTF-8<")
    string(FIND "${manifest}" "${needed}" at)
    if(at EQUAL -1)
        list(APPEND problems "the application manifest lacks ${needed}")
    endif()
endforeach()

if(WINDRES)
    execute_process(COMMAND "${WINDRES}" -J coff -i "${EXE}" -O rc OUTPUT_VARIABLE resources
                    RESULT_VARIABLE status ERROR_QUIET)
    string(REPLACE "." ", " numbers "${VERSION}")
    string(REGEX REPLACE "\\.0$" "" text "${VERSION}")
    if(NOT status EQUAL 0)
        list(APPEND problems "windres could not read its resources")
    else()
        foreach(needed
                "FILEVERSION ${numbers}"
                "PRODUCTVERSION ${numbers}"
                "VALUE \"FileVersion\", \"${text}\""
                "VALUE \"ProductVersion\", \"${text}\""
                "VALUE \"FileDescription\", \"Corvane game launcher\""
                "VALUE \"ProductName\", \"Corvane\""
                "VALUE \"OriginalFilename\", \"corvane.exe\"")
            string(FIND "${resources}" "${needed}" at)
            if(at EQUAL -1)
                list(APPEND problems "the version resource lacks ${needed}")
            endif()
        endforeach()
    endif()
endif()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${EXE}:\n  ${text}")
endif()
message(STATUS "${EXE}: 64-bit GUI program, system DLLs only, application manifest and version ${VERSION}")
