# Checks the includes that the layers forbid, and fails naming each offending line.
#   cmake -DSOURCE_DIR=<checkout> -P CheckLayers.cmake
#
# - A screen (src/screens/) reaches the service, SQLite and the preferences only through the
#   repositories, TempDb and the registry: no request layer, API service, database or preference
#   store, no Qt SQL or network access of its own, and no Qt Quick (velmora_screens never links it).
# - The core (src/core/) knows no screen, no view-side state, nothing of the application, and no
#   Qt Quick.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<checkout> -P CheckLayers.cmake")
endif()

set(_screen_rules
  "^net/(dio_helper|http_client|http_types)[^/]*$ @@ the request layer"
  "^data/remote/api_service/ @@ an API service"
  "^data/local/database/ @@ the database"
  "^data/local/preference_store\\.h$ @@ the preference store"
  "^(QtSql/)?QSql @@ Qt SQL"
  "^(QtNetwork/)?Q(NetworkAccessManager|NetworkReply|NetworkRequest)$ @@ a network client"
  "^(QtQuick/)?QQuick @@ Qt Quick"
  "^QtQuick$ @@ Qt Quick")
set(_core_rules
  "^screens/ @@ a screen"
  "^state/snackbar_controller\\.h$ @@ view-side state"
  "^(bootstrap|setup_locator|desktop_window|fonts)\\.h$ @@ the application"
  "^(QtQuick/)?QQuick @@ Qt Quick"
  "^QtQuick$ @@ Qt Quick"
  "^(QtQuick/)?QSG @@ Qt Quick")

# A screen's own headers are included by its folder name ("splash/splash_bloc.h").
file(GLOB _screen_dirs LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/src/screens ${SOURCE_DIR}/src/screens/*)
foreach(_dir ${_screen_dirs})
  if(IS_DIRECTORY ${SOURCE_DIR}/src/screens/${_dir})
    list(APPEND _core_rules "^${_dir}/ @@ a screen")
  endif()
endforeach()

set(_violations "")
function(check_tree folder rules_var)
  file(GLOB_RECURSE _files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h.in)
  foreach(_file ${_files})
    file(STRINGS ${_file} _lines REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH _rel ${SOURCE_DIR} ${_file})
    foreach(_line ${_lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" _header "${_line}")
      foreach(_rule ${${rules_var}})
        string(FIND "${_rule}" " @@ " _at)
        string(SUBSTRING "${_rule}" 0 ${_at} _pattern)
        math(EXPR _at "${_at} + 4")
        string(SUBSTRING "${_rule}" ${_at} -1 _what)
        if(_header MATCHES "${_pattern}")
          string(APPEND _violations "${_rel}: includes \"${_header}\" (${_what})\n")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(_violations "${_violations}" PARENT_SCOPE)
endfunction()

check_tree(src/screens _screen_rules)
check_tree(src/core _core_rules)

if(_violations)
  # One plain line per offence (a fatal message would re-wrap them).
  message(NOTICE "${_violations}"
    "A screen goes through the repositories, TempDb and the registry; the core knows no screen and no Qt Quick.")
  message(FATAL_ERROR "Includes cross the layers")
endif()
message(STATUS "Layers hold")
