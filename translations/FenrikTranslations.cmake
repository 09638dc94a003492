# The program's translation tables. The .ts sources here are refreshed from the code with
# scripts/update-translations; the build compiles them to .qm files and embeds those under
# ":/translations/" through a resource file generated in the build folder (no .qm is checked in).
#
# Included by the widget library, which registers the resource, and by the
# language tests, which embed it themselves: sets FENRIK_TRANSLATION_SOURCES to
# the generated resource source to compile into the including target.

find_package(Qt5 5.15 REQUIRED COMPONENTS LinguistTools)

set(FENRIK_TRANSLATION_LANGUAGES zh_CN zh_TW)

set(_fenrik_ts_files)
set(_fenrik_qrc_entries)
foreach(lang IN LISTS FENRIK_TRANSLATION_LANGUAGES)
    list(APPEND _fenrik_ts_files ${CMAKE_CURRENT_LIST_DIR}/FenrikStudio_${lang}.ts)
    string(APPEND _fenrik_qrc_entries "    <file>translations/FenrikStudio_${lang}.qm</file>\n")
endforeach()

set_source_files_properties(${_fenrik_ts_files}
    PROPERTIES OUTPUT_LOCATION ${CMAKE_CURRENT_BINARY_DIR}/translations)
qt5_add_translation(_fenrik_qm_files ${_fenrik_ts_files})

# The resource name (file stem) is what Q_INIT_RESOURCE refers to.
set(_fenrik_translations_qrc ${CMAKE_CURRENT_BINARY_DIR}/widgets_translations.qrc)
file(CONFIGURE OUTPUT ${_fenrik_translations_qrc} CONTENT
"<!DOCTYPE RCC>
<RCC version=\"1.0\">
<qresource prefix=\"/\">
${_fenrik_qrc_entries}</qresource>
</RCC>
" @ONLY)
qt5_add_resources(FENRIK_TRANSLATION_SOURCES ${_fenrik_translations_qrc})
