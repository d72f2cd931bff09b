# Runs the settings file with link addresses and update keys, expecting it to accept or refuse
# each; then configures the whole project for a real link address without a key, which must stop.
# Usage: cmake -DSOURCE_DIR=<checkout> -DWORK_DIR=<scratch folder> -P check_update_key.cmake
cmake_minimum_required(VERSION 3.25)

file(READ ${SOURCE_DIR}/demo-service/keys/update-signing-demo.pub demo_key)
string(STRIP "${demo_key}" demo_key)
set(release_key "q2e4wDoYm5cZ0o0nI5l1mVdZ8C8tTT0m6eQ2C7Uq7yM=")
set(failures 0)

# name | link address | key | expected ("ok" or a piece of the error)
set(cases
  "demo default|http://127.0.0.1:47800||ok"
  "demo on another port|http://127.0.0.1:51234||ok"
  "demo by name|http://localhost:47800/||ok"
  "real service without a key|https://links.example.com/velmora.txt||is not the demo service's"
  "real service over plain http|http://links.example.com||is not the demo service's"
  "loopback look-alike host|http://127.0.0.1.example.com||is not the demo service's"
  "real service with the demo key|https://links.example.com/velmora.txt|${demo_key}|is the demo key"
  "real service with its key|https://links.example.com/velmora.txt|${release_key}|ok"
  "key not Base64|https://links.example.com/velmora.txt|not a key at all|must be a Base64 Ed25519"
  "key too short|http://127.0.0.1:47800|q2e4wDoYm5cZ0o0nI5l1mVdZ8C8=|must be a Base64 Ed25519")

foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 link)
  list(GET fields 2 key)
  list(GET fields 3 expected)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DVELMORA_LINK_URL=${link} -DVELMORA_UPDATE_PUBLIC_KEY=${key}
            -P ${SOURCE_DIR}/cmake/VelmoraSettings.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  if(expected STREQUAL "ok")
    if(NOT result EQUAL 0)
      message(SEND_ERROR "${name}: refused: ${err}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(result EQUAL 0 OR NOT err MATCHES "${expected}")
    message(SEND_ERROR "${name}: expected a refusal with \"${expected}\", got ${result}: ${err}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

# The project itself stops at configure time.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G Ninja
          -DVELMORA_LINK_URL=https://links.example.com/velmora.txt
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${WORK_DIR})
if(result EQUAL 0 OR NOT err MATCHES "VELMORA_UPDATE_PUBLIC_KEY")
  message(SEND_ERROR "configuring for a real link address without a key did not stop: ${result} ${err}")
  math(EXPR failures "${failures} + 1")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} settings case(s) failed")
endif()
message(STATUS "all settings cases passed")
