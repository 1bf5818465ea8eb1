# Run by `cmake --install`: writes the menu entry with the installed game's own path in Exec, so the
# entry starts the game under any prefix, on PATH or not. Given ENTRY_TEMPLATE, DATADIR and BINDIR (as
# configured, relative to the prefix or absolute); the prefix is the one of this install.
cmake_policy(VERSION 3.25)
foreach(dir DATADIR BINDIR)
  if(IS_ABSOLUTE "${${dir}}")
    set(${dir}_FULL "${${dir}}")
  else()
    set(${dir}_FULL "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()

# How a desktop entry's Exec is quoted: a path with a reserved character goes in double
# quotes, with " ` $ and \ escaped inside them, and the value as a whole escapes \ once more; % is
# doubled, as it starts a field code.
set(exec "${BINDIR_FULL}/zintar")
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES [=[[ 	"'\\><~|&;$*?#()`]]=])
  string(REGEX REPLACE [=[(["`$\\])]=] [=[\\\1]=] exec "${exec}")
  string(REPLACE [=[\]=] [=[\\]=] exec "\"${exec}\"")
endif()

file(READ "${ENTRY_TEMPLATE}" entry)
string(REPLACE "@ZINTAR_EXEC@" "${exec}" entry "${entry}")
set(file "$ENV{DESTDIR}${DATADIR_FULL}/applications/zintar.desktop")
message(STATUS "Installing: ${file}")
file(WRITE "${file}" "${entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
