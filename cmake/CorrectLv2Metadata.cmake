# Corrects what JUCE 7.0.5's LV2 generator writes into the bundle where lv2_validate finds it
# wrong, right after the generator ran: cmake -DBUNDLE=<folder.lv2> -DURI=<plug-in URI> -P this.
# A text the generator no longer writes stops the build, so a newer JUCE is checked again.

function(correct file from to)
    file(READ "${BUNDLE}/${file}" text)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${BUNDLE}/${file} has no \"${from}\" to correct: "
                            "check the bundle with lv2_validate and update ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
    file(WRITE "${BUNDLE}/${file}" "${text}")
endfunction()

# doap:maintainer and doap:release belong to a doap:Project; the author's mailbox is a mailto URI,
# not a path relative to the bundle.
correct(dsp.ttl "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , doap:Project ;\n")
correct(dsp.ttl "\t\tfoaf:mbox <" "\t\tfoaf:mbox <mailto:")
# ui:noUserResize is a feature, not extension data; opts:interface is extension data (listed
# there), not a feature.
correct(ui.ttl "\t\tui:noUserResize ,\n\t\tui:resize ;" "\t\tui:resize ;")
correct(ui.ttl "\t\topts:interface ,\n\t\topts:options ;" "\t\topts:options ;")
# The one unnamed preset selects the one program through an undefined property: the plug-in has
# no presets to offer, so the manifest ends before it.
file(READ "${BUNDLE}/manifest.ttl" manifest)
string(FIND "${manifest}" "<${URI}:preset1>" at)
if(NOT at EQUAL -1)
    string(SUBSTRING "${manifest}" 0 ${at} manifest)
    string(STRIP "${manifest}" manifest)
    file(WRITE "${BUNDLE}/manifest.ttl" "${manifest}\n")
endif()
