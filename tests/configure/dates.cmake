# The man page's date and the packages' date where neither git nor a `git
# archive` tarball gives one: both are packaging/changelog's newest entry's,
# the page's as written there and the packages' in seconds since 1970 as
# GNU date reads it. For the changelog's own entry and made-up ones, each
# configured in a copy of the sources without .git and without the build
# folder, which may be inside them (dpkg-buildpackage's obj-*, the presets'
# build/) and holds the copy: copied, it would copy itself without end.
#
#   cmake -DSOURCE=folder -DBUILD=folder -DWORK=folder -DGENERATOR=Ninja
#         [-DMAKE=ninja] -DDATE=date -P dates.cmake

cmake_policy(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(READ "${SOURCE}/packaging/changelog" changelog)
set(trailer_regex "\n -- [^\n]* <[^<>\n]+>  ([^\n]+)\n")
if(NOT changelog MATCHES "${trailer_regex}")
  message(FATAL_ERROR "packaging/changelog has no ' -- Name <address>  date' line")
endif()
set(own "${CMAKE_MATCH_1}")

# The build folder and WORK, wherever they are, as whole paths that the copy
# leaves out (a REGEX of file(COPY) is matched against each whole path).
file(MAKE_DIRECTORY "${WORK}")
file(REAL_PATH "${SOURCE}" source)
set(leave_out "")
foreach(folder IN ITEMS "${BUILD}" "${WORK}")
  file(REAL_PATH "${folder}" folder)
  string(REGEX REPLACE "([][+.*?()^$|\\{}])" "\\\\\\1" folder "${folder}")
  list(APPEND leave_out REGEX "^${folder}$" EXCLUDE)
endforeach()

# One row: configures a copy whose newest entry is dated DATE, and compares.
function(dates_of name date)
  set(copy "${WORK}/${name}")
  file(COPY "${source}/" DESTINATION "${copy}/source" PATTERN build EXCLUDE PATTERN .git EXCLUDE ${leave_out})
  file(WRITE "${copy}/source/packaging/commit-date" "$Format:%ct$\n") # as in a checkout
  string(REGEX MATCH "${trailer_regex}" trailer "${changelog}")
  string(REPLACE "  ${own}\n" "  ${date}\n" new_trailer "${trailer}")
  string(FIND "${changelog}" "${trailer}" at)
  string(SUBSTRING "${changelog}" 0 ${at} before)
  string(LENGTH "${trailer}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${changelog}" ${at} -1 after)
  file(WRITE "${copy}/source/packaging/changelog" "${before}${new_trailer}${after}")

  set(make "")
  if(MAKE)
    set(make "-DCMAKE_MAKE_PROGRAM=${MAKE}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH
                          ${CMAKE_COMMAND} -S "${copy}/source" -B "${copy}/build" -G "${GENERATOR}" ${make}
                          -DBUILD_TESTING=OFF
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE err)
  if(failed)
    set_property(GLOBAL APPEND PROPERTY failures "${name}: the configure failed: ${err}")
    return()
  endif()

  # What GNU date makes of the entry's date, and of its day as written.
  if(NOT date MATCHES "^[A-Z][a-z][a-z], +([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    message(FATAL_ERROR "${name}: '${date}' has no day, month and year")
  endif()
  set(day "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C TZ=UTC0 ${DATE} -d "${date}" +%s
                  OUTPUT_VARIABLE seconds OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C TZ=UTC0 ${DATE} -d "${day}" +%Y-%m-%d
                  OUTPUT_VARIABLE written OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

  file(STRINGS "${copy}/build/decide.1" th REGEX "^\\.TH " LIMIT_COUNT 1)
  if(NOT th MATCHES "^\\.TH DECIDE 1 ${written} ")
    set_property(GLOBAL APPEND PROPERTY failures "${name}: the man page is dated '${th}', not ${written}")
  endif()
  file(STRINGS "${copy}/build/CPackConfig.cmake" epoch REGEX "^set\\(CPACK_DECIDE_SOURCE_DATE_EPOCH ")
  if(NOT epoch STREQUAL "set(CPACK_DECIDE_SOURCE_DATE_EPOCH \"${seconds}\")")
    set_property(GLOBAL APPEND PROPERTY failures "${name}: the packages are dated '${epoch}', not ${seconds} (${date})")
  endif()
  file(REMOVE_RECURSE "${copy}")
endfunction()

dates_of(own "${own}")
dates_of(leap_day_ahead_of_utc "Tue, 29 Feb 2028 23:59:59 +0130")
dates_of(new_year_behind_utc "Sat,  1 Jan 2000 00:00:01 -1100")
dates_of(first_of_march "Mon, 01 Mar 2027 12:00:00 +0000")
dates_of(last_of_a_year "Thu, 31 Dec 2026 23:00:00 -0100")

get_property(failures GLOBAL PROPERTY failures)
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE "${WORK}")
