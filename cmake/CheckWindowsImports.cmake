# Fails when a Windows program imports a DLL that a plain Windows 10 installation may lack,
# so that vexa.exe keeps starting on any such machine from its zip alone. Run after every
# link of vexa.exe in the Windows build:
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DPROGRAM=vexa.exe -P CheckWindowsImports.cmake
# Libraries that are not part of Windows (D3DX9, the DirectX End-User Runtime's) are opened
# at run time instead, where the program can do without them.
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
set(windows_dlls
    kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 comctl32 comdlg32 shlwapi version
    winmm imm32 dwmapi uxtheme setupapi ws2_32 bcrypt crypt32 msvcrt ucrtbase
    dxgi d3d9 d3d11 d3d12 d3dcompiler_47 dsound msacm32 xinput1_4)
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" RESULT_VARIABLE status OUTPUT_VARIABLE dump ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${error}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "${PROGRAM}: no import table found")
endif()
set(foreign)
foreach(line ${lines})
  string(REGEX REPLACE "^DLL Name: *" "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" name)
  string(REGEX REPLACE "\\.dll$" "" name "${name}")
  # The API sets (api-ms-win-...) are Windows' own forwarders.
  if(NOT name IN_LIST windows_dlls AND NOT name MATCHES "^api-ms-win-")
    list(APPEND foreign "${dll}")
  endif()
endforeach()
if(foreign)
  list(JOIN foreign ", " foreign)
  message(FATAL_ERROR "${PROGRAM} imports DLLs that Windows 10 does not ship: ${foreign}")
endif()
