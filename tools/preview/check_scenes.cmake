# Runs every preview scene into OUT and fails when one saves no PNG or draws nothing: the host reports how
# many pixels of the picture differ from its background, counted before the captions are painted.
execute_process(
  COMMAND ${PREVIEW} --list-scenes
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" scenes "${listing}")
if(NOT status EQUAL 0 OR NOT scenes)
  message(FATAL_ERROR "oskel-preview --list-scenes failed (${status}) or named no scene")
endif()

file(REMOVE_RECURSE ${OUT})
set(failures "")
foreach(scene ${scenes})
  execute_process(
    COMMAND ${PREVIEW} --lib ${LIB} --scene ${scene} --out ${OUT}
    OUTPUT_VARIABLE report
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  string(STRIP "${errors}" errors)
  set(png ${OUT}/${scene}.png)
  set(signature "")
  if(EXISTS ${png})
    file(READ ${png} signature LIMIT 8 HEX)
  endif()
  string(REGEX MATCH "^${scene}: ([0-9]+) pixels drawn" matched "${report}")
  if(NOT status EQUAL 0)
    list(APPEND failures "${scene}: the host failed (${status}): ${errors}")
  elseif(NOT signature STREQUAL "89504e470d0a1a0a")
    list(APPEND failures "${scene}: no PNG at ${png}")
  elseif(NOT matched OR CMAKE_MATCH_1 EQUAL 0)
    list(APPEND failures "${scene}: nothing drawn over the background (${report})")
  else()
    string(STRIP "${report}" report)
    message(STATUS "${report}")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
