# The one rule an update site keeps to, here at configure time and in the application
# (SiteUpdateFeed::originOf): "https://", a host of dot-separated labels of 1 to 63 ASCII
# letters, digits and hyphens that neither start nor end with a hyphen, and optionally ":" and
# a port from 1 to 65535 without leading zeros. Nothing more: no user, path, query, fragment or
# trailing dot. tests/updates/update-sites.txt holds the cases both sides are tested with.
function(dewlight_is_update_site site result)
    set(label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
    set(valid FALSE)
    if(site MATCHES "^https://(${label}(\\.${label})*)(:([1-9][0-9]*))?$")
        set(host "${CMAKE_MATCH_1}")
        set(port "${CMAKE_MATCH_6}")
        set(valid TRUE)
        string(REPLACE "." ";" labels "${host}")
        foreach(part IN LISTS labels)
            string(LENGTH "${part}" length)
            if(length GREATER 63)
                set(valid FALSE)
            endif()
        endforeach()
        string(LENGTH "${port}" digits)
        if(digits GREATER 5 OR (digits GREATER 0 AND port GREATER 65535))
            set(valid FALSE)
        endif()
    endif()
    set(${result} ${valid} PARENT_SCOPE)
endfunction()

# Stops the configuration unless `site` is empty (a build that never uses the network) or keeps
# to the rule above.
function(dewlight_require_update_site site)
    if(site STREQUAL "")
        return()
    endif()
    dewlight_is_update_site("${site}" valid)
    if(NOT valid)
        message(FATAL_ERROR
            "DEWLIGHT_UPDATE_SITE must be an HTTPS origin such as https://example.org or "
            "https://example.org:8443 (a host name, a port from 1 to 65535, nothing after it), "
            "or empty; got \"${site}\"")
    endif()
endfunction()
