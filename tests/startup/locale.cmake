# The link check in the locales of languages into which binutils' messages
# are translated: in each, every row of ROWS (decide_elf_check's) as in the
# C locale, each refused program turned away in its words and each good one
# passed. The locales are made here by localedef, under SCRATCH, which needs
# neither root nor a locales package; a language whose translations of
# binutils are not installed is skipped, with the reason.
#
#   cmake -DROWS=elf-check-rows.cmake -DCHECK=elf-check.cmake -DREADELF=readelf
#         -DSCRATCH=folder -P locale.cmake

set(rows "")
macro(decide_elf_row name file says options)
  list(APPEND rows ${name})
  set(row_${name}_file "${file}")
  set(row_${name}_says "${says}")
  set(row_${name}_options "${options}")
endmacro()
include(${ROWS})

find_program(localedef localedef)
if(NOT localedef)
  message("Skipped: there is no localedef to make a locale with")
  return()
endif()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
# Of the files that the rows check, one that readelf reads in each language.
list(GET rows 0 first)
set(sample "${row_${first}_file}")

set(failures "")
set(tried "")
set(locales es_ES es fr_FR fr)
while(locales)
  list(POP_FRONT locales locale language)
  if(NOT EXISTS /usr/share/locale/${language}/LC_MESSAGES/binutils.mo)
    message("${locale}: skipped, binutils has no translation installed "
      "(/usr/share/locale/${language}/LC_MESSAGES/binutils.mo)")
    continue()
  endif()
  execute_process(COMMAND ${localedef} -i ${locale} -f UTF-8 ${SCRATCH}/${locale}.UTF-8
                  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # localedef says 1 for a warning, with the locale made.
  if(NOT EXISTS ${SCRATCH}/${locale}.UTF-8/LC_MESSAGES)
    message("${locale}: skipped, localedef cannot make it: ${out}")
    continue()
  endif()
  set(environment LOCPATH=${SCRATCH} LANG=${locale}.UTF-8 LC_ALL=${locale}.UTF-8
    LANGUAGE=${language})
  # That readelf speaks the language here, or the rows would show nothing.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${READELF} --file-header ${sample}
                  OUTPUT_VARIABLE in_c)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${READELF} --file-header ${sample}
                  OUTPUT_VARIABLE translated)
  if(translated STREQUAL in_c)
    string(APPEND failures "${locale}: readelf's words are not translated in it\n")
    continue()
  endif()
  list(APPEND tried ${locale})
  foreach(name IN LISTS rows)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env ${environment}
              ${check} -DPROGRAM=${row_${name}_file} -DKEEP=ON ${row_${name}_options} -P ${CHECK}
      RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(says "${row_${name}_says}")
    if(says STREQUAL "")
      if(failed)
        string(APPEND failures "${locale}: ${name} is refused:\n${out}\n")
      else()
        message("${locale}: ${name} passes")
      endif()
    elseif(NOT failed)
      string(APPEND failures "${locale}: ${name} passes, where it is refused in the C locale\n")
    elseif(NOT out MATCHES "${says}")
      string(APPEND failures "${locale}: ${name} is refused in other words than /${says}/:\n${out}\n")
    else()
      message("${locale}: ${name} is refused")
    endif()
  endforeach()
endwhile()
if(failures)
  message(FATAL_ERROR "${failures}")
elseif(NOT tried)
  message("Skipped: no locale in which readelf's words are translated could be made here")
endif()
