# Writes one resource set as a C++ source: every script and image file as a constant array and a
# MorvaneResourceBundle (platform/Resources.h) that points at them. The build runs it through
# morvane_embed_resources (platform/qt/CMakeLists.txt).
#
#   cmake -DROOT=<folder> -DMANIFEST=<list file> -DOUTPUT=<.cpp> -DFUNCTION=<name> [-DENTRY=ON] -P EmbedResources.cmake
#
# The manifest holds one line per file, "script <path>" or "file <path>", paths relative to ROOT and written with "/".
# Scripts keep the manifest's order (the loader reads them in that order and #defines carry over); a script's name in
# the bundle is its path ("common/TimedMessageBoxDlg.rc"), an image's name is its path as the scripts give it
# ("icons/tick16.png"). The source defines `const MorvaneResourceBundle* FUNCTION()` in namespace res and nothing
# else outside an anonymous namespace; with ENTRY on it defines instead the exported entry function that LoadLibrary
# looks up (MORVANE_RESOURCE_ENTRY), for a resource library that carries nothing else. Run by the build whenever a
# listed file or this script changes.

cmake_minimum_required(VERSION 3.20)

foreach(var ROOT MANIFEST OUTPUT FUNCTION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedResources.cmake: ${var} is not set")
  endif()
endforeach()

file(STRINGS "${MANIFEST}" _lines)

# Bytes as "0x.., " rows of 16 for an unsigned char array; a file with no bytes gets one 0 so the array is legal (its
# size in the bundle stays 0).
function(_bytes_as_array hex out)
  if(hex STREQUAL "")
    set(${out} "0x00" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _a "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " _a "${_a}")
  set(${out} "${_a}" PARENT_SCOPE)
endfunction()

# Bytes as adjacent string literals of \x escapes (every byte escaped, so no escape runs into the next character);
# the compiler adds the terminating zero the loader expects of a script text.
function(_bytes_as_literal hex out)
  if(hex STREQUAL "")
    set(${out} "\"\"" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" _s "${hex}")
  string(REGEX REPLACE "((\\\\x..){32})" "\\1\"\n    \"" _s "${_s}")
  set(${out} "\"${_s}\"" PARENT_SCOPE)
endfunction()

# A C string literal for a path (paths are plain: letters, digits, "/", ".", "_", "-").
function(_quote text out)
  if(NOT text MATCHES "^[A-Za-z0-9_./-]+$")
    message(FATAL_ERROR "EmbedResources.cmake: resource path \"${text}\" may hold only letters, digits and _ . / -")
  endif()
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(_body "")
set(_scriptRefs "")
set(_scriptNames "")
set(_fileRefs "")
set(_nScripts 0)
set(_nFiles 0)

foreach(line IN LISTS _lines)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^(script|file) (.+)$")
    message(FATAL_ERROR "EmbedResources.cmake: bad manifest line \"${line}\"")
  endif()
  set(kind "${CMAKE_MATCH_1}")
  set(path "${CMAKE_MATCH_2}")
  if(NOT EXISTS "${ROOT}/${path}")
    message(FATAL_ERROR "EmbedResources.cmake: ${ROOT}/${path} does not exist")
  endif()
  file(READ "${ROOT}/${path}" hex HEX)
  _quote("${path}" qpath)
  if(kind STREQUAL "script")
    _bytes_as_literal("${hex}" lit)
    string(APPEND _body "// ${path}\nconst char kScript${_nScripts}[] =\n    ${lit};\n\n")
    string(APPEND _scriptRefs "    kScript${_nScripts},\n")
    string(APPEND _scriptNames "    ${qpath},\n")
    math(EXPR _nScripts "${_nScripts} + 1")
  else()
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    _bytes_as_array("${hex}" arr)
    string(APPEND _body "// ${path}\nconst unsigned char kFile${_nFiles}[] = {\n    ${arr}\n};\n\n")
    string(APPEND _fileRefs "    {${qpath}, kFile${_nFiles}, ${size}ul},\n")
    math(EXPR _nFiles "${_nFiles} + 1")
  endif()
endforeach()

if(_nScripts EQUAL 0)
  set(_scriptsDecl "")
  set(_scriptsRef "nullptr")
  set(_namesRef "nullptr")
else()
  set(_scriptsDecl "const char* const kScripts[] = {\n${_scriptRefs}};\nconst char* const kScriptNames[] = {\n${_scriptNames}};\n")
  set(_scriptsRef "kScripts")
  set(_namesRef "kScriptNames")
endif()
if(_nFiles EQUAL 0)
  set(_filesDecl "")
  set(_filesRef "nullptr")
else()
  set(_filesDecl "const MorvaneResourceFile kFiles[] = {\n${_fileRefs}};\n")
  set(_filesRef "kFiles")
endif()

if(ENTRY)
  # The loader's symbol name is also the name of the bundle's struct, so the function gets a C++ name of its own and
  # the symbol name through an assembler label.
  set(_access "extern \"C\" __attribute__((visibility(\"default\"))) const MorvaneResourceBundle* MorvaneGetResourceBundle(void)
    __asm__(MORVANE_RESOURCE_ENTRY);
static_assert(std::is_same_v<decltype(&MorvaneGetResourceBundle), MorvaneResourceEntryFn>,
              \"the exported function must have the loader's entry type\");
const MorvaneResourceBundle* MorvaneGetResourceBundle(void) { return &kBundle; }
")
else()
  set(_access "namespace res {
const MorvaneResourceBundle* ${FUNCTION}() { return &kBundle; }
} // namespace res
")
endif()

set(_text "// Generated by platform/qt/EmbedResources.cmake from resource scripts and images. Do not edit: change the
// scripts and images, the build writes this file again.
#include <type_traits>

#include \"platform/Resources.h\"

namespace {

${_body}${_scriptsDecl}${_filesDecl}
const MorvaneResourceBundle kBundle = {
    MORVANE_RESOURCE_VERSION, ${_scriptsRef}, ${_namesRef}, ${_nScripts}ul, ${_filesRef}, ${_nFiles}ul,
};

} // namespace

${_access}")

# Write only when the text changes, so an unchanged set does not recompile.
set(_old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE "${OUTPUT}" "${_text}")
endif()
