# Writes the manual page quarry.6 from the program's own --help text, so the
# two never disagree, and gzips it (and the changelog) as Debian wants:
# maximal compression, no name or time stamp inside.
#   cmake -DQUARRY=<program> -DOUT=<dir> -DCHANGELOG=<file> -DVERSION=<v> -DDATE=<yyyy-mm-dd> -P manpage.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND "${QUARRY}" --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quarry --help exited ${rc}")
endif()

# roff takes a leading dot or quote as a request and a backslash as an escape;
# a hyphen in an option is a minus.
function(roff_escape text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A CMake list splits at semicolons and keeps brackets together: both are
# hidden while the text is a list of lines.
string(REPLACE ";" "@SEMI@" help "${help}")
string(REPLACE "[" "@OPEN@" help "${help}")
string(REPLACE "]" "@CLOSE@" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
list(GET lines 0 summary)
string(REGEX REPLACE "^quarry: *" "" summary "${summary}")
roff_escape("${summary}" summary)
set(page ".TH QUARRY 6 \"${DATE}\" \"quarry ${VERSION}\" \"Games\"\n")
string(APPEND page ".SH NAME\nquarry \\- ${summary}\n")
string(APPEND page ".SH SYNOPSIS\n.B quarry\n[\\fIOPTIONS\\fR]\n")
string(APPEND page ".SH DESCRIPTION\nA 3D mining game: dig down through the layers of an open pit, carry what\n")
string(APPEND page "you find to the structures that rise block by block, hire workers and open\nthe next level.\n")
string(APPEND page "It plays in a portrait window with the mouse, a touch screen, the keyboard\nor a gamepad.\n")
string(APPEND page ".SH OPTIONS\n")
set(in_options OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^Options:")
    set(in_options ON)
  elseif(in_options AND line MATCHES "^  ([^ ].*[^ ]) +  +([^ ].*)$")
    # An option and its text on one line.
    roff_escape("${CMAKE_MATCH_1}" opt)
    roff_escape("${CMAKE_MATCH_2}" text)
    string(APPEND page ".TP\n.B ${opt}\n${text}\n")
  elseif(in_options AND line MATCHES "^  ([^ ].*[^ ])$")
    # An option whose text follows on the next line.
    roff_escape("${CMAKE_MATCH_1}" opt)
    string(APPEND page ".TP\n.B ${opt}\n")
  elseif(in_options AND line MATCHES "^  +([^ ].*)$")
    roff_escape("${CMAKE_MATCH_1}" text)
    string(APPEND page "${text}\n")
  endif()
endforeach()
string(APPEND page ".SH FILES\n.TP\n.I $XDG_DATA_HOME/quarry/GameCfgMgr.txt\n")
string(APPEND page "The save (by default under\n.IR ~/.local/share/quarry ),\nbeside the last good one,\n.IR GameCfgMgr.txt.good .\n")
string(APPEND page ".TP\n.I $XDG_STATE_HOME/quarry/quarry.log\nThe log of the last run (by default under\n.IR ~/.local/state/quarry ).\n")
string(REPLACE "@SEMI@" ";" page "${page}")
string(REPLACE "@OPEN@" "[" page "${page}")
string(REPLACE "@CLOSE@" "]" page "${page}")
file(WRITE "${OUT}/quarry.6" "${page}")

file(COPY_FILE "${CHANGELOG}" "${OUT}/changelog")
foreach(f "${OUT}/quarry.6" "${OUT}/changelog")
  execute_process(COMMAND gzip -9nf "${f}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${f} exited ${rc}")
  endif()
endforeach()
