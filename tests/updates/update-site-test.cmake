# The configure check of DEWLIGHT_UPDATE_SITE against the table the application's test reads
# (update-sites.txt): every good site passes the rule and every bad one fails it, and a real
# configuration of the project stops on each bad one before it looks for anything.
# Usage: cmake -DSOURCE=<project folder> -DWORK=<scratch folder> -DGENERATOR=<generator>
#        -P update-site-test.cmake
include(${SOURCE}/cmake/UpdateSite.cmake)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/update-sites.txt lines ENCODING UTF-8)
set(failures 0)
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^(good|bad) (.*)$")
        continue()
    endif()
    set(expected ${CMAKE_MATCH_1})
    set(site "${CMAKE_MATCH_2}")
    dewlight_is_update_site("${site}" valid)
    if((expected STREQUAL "good") AND NOT valid)
        message(SEND_ERROR "refused a good site: \"${site}\"")
        math(EXPR failures "${failures} + 1")
    elseif((expected STREQUAL "bad") AND valid)
        message(SEND_ERROR "accepted a bad site: \"${site}\"")
        math(EXPR failures "${failures} + 1")
    endif()
    if(expected STREQUAL "bad")
        file(REMOVE_RECURSE ${WORK})
        execute_process(
            COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}
                    "-G" "${GENERATOR}" "-DDEWLIGHT_UPDATE_SITE=${site}"
            RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(status EQUAL 0 OR NOT output MATCHES "DEWLIGHT_UPDATE_SITE must be an HTTPS origin")
            message(SEND_ERROR "the project configured with \"${site}\": ${output}")
            math(EXPR failures "${failures} + 1")
        endif()
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} sites were judged wrongly")
endif()
