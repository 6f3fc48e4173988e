# Runs one end-to-end scenario of vdnhost and compares what it printed with what is expected.
#
#   cmake -DVDNHOST=<vdnhost> -DSCENARIO=<scenario folder> -DWORK=<scratch folder>
#         [-DUPDATE=ON] -P run_scenario.cmake
#
# A scenario folder holds:
#   script.vdn       the command script; it is also what the program reads on standard input
#   rules.vdn        optional: the RULES file (--rules); without it the default RULES are read
#   args             optional: the program's arguments, one per line, in place of the default
#                    "[--rules @dir/rules.vdn] --dump @dir/script.vdn"; "@dir" stands for the
#                    scenario folder and "@work" for the scratch folder
#   files/           optional: copied into the scratch folder before the run, so that a script
#                    can name the files it reads by relative paths
#   expected.stdout, expected.stderr, expected.status
#
# The program runs in the scratch folder. Before the comparison, in both outputs: the scenario and
# scratch folders become "@dir" and "@work", addresses (0x...) become "0xPTR" and times of day
# "HH:MM:SS". With -DUPDATE=ON the expected files are written from this run instead; the target
# e2e_refresh does that for every scenario (review the difference before keeping it).

foreach(required VDNHOST SCENARIO WORK)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "run_scenario.cmake needs -D${required}=...")
    endif()
endforeach()

function(mask_output text result)
    string(REPLACE "${SCENARIO}" "@dir" text "${text}")
    string(REPLACE "${WORK}" "@work" text "${text}")
    string(REGEX REPLACE "0x[0-9a-fA-F]+" "0xPTR" text "${text}")
    string(REGEX REPLACE "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]" "HH:MM:SS" text "${text}")
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

function(read_arguments result)
    set(arguments)
    if(EXISTS ${SCENARIO}/args)
        file(STRINGS ${SCENARIO}/args lines)
        foreach(line IN LISTS lines)
            string(REPLACE "@dir" "${SCENARIO}" line "${line}")
            string(REPLACE "@work" "${WORK}" line "${line}")
            list(APPEND arguments "${line}")
        endforeach()
    else()
        if(EXISTS ${SCENARIO}/rules.vdn)
            list(APPEND arguments --rules ${SCENARIO}/rules.vdn)
        endif()
        list(APPEND arguments --dump ${SCENARIO}/script.vdn)
    endif()
    set(${result} "${arguments}" PARENT_SCOPE)
endfunction()

# Compares one output; a difference is shown with diff when the machine has it.
function(compare what actual expected_file failures)
    set(expected "")
    if(EXISTS ${expected_file})
        file(READ ${expected_file} expected)
    endif()
    if(actual STREQUAL expected)
        return()
    endif()
    file(WRITE ${WORK}/actual.${what} "${actual}")
    find_program(DIFF diff)
    if(DIFF)
        execute_process(COMMAND ${DIFF} -u ${expected_file} ${WORK}/actual.${what}
            OUTPUT_VARIABLE difference)
    else()
        set(difference "expected:\n${expected}\nactual:\n${actual}")
    endif()
    message("${what} differs from ${expected_file}:\n${difference}")
    set(${failures} "${${failures}};${what}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(IS_DIRECTORY ${SCENARIO}/files)
    file(COPY ${SCENARIO}/files/ DESTINATION ${WORK})
endif()
read_arguments(arguments)
set(input /dev/null)
if(EXISTS ${SCENARIO}/script.vdn)
    set(input ${SCENARIO}/script.vdn)
endif()
execute_process(COMMAND ${VDNHOST} ${arguments}
    WORKING_DIRECTORY ${WORK}
    INPUT_FILE ${input}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status)
mask_output("${out}" out)
mask_output("${err}" err)
set(status "${status}\n")

if(UPDATE)
    file(WRITE ${SCENARIO}/expected.stdout "${out}")
    file(WRITE ${SCENARIO}/expected.stderr "${err}")
    file(WRITE ${SCENARIO}/expected.status "${status}")
    message(STATUS "expectations of ${SCENARIO} written")
    return()
endif()

set(failures)
compare(stdout "${out}" ${SCENARIO}/expected.stdout failures)
compare(stderr "${err}" ${SCENARIO}/expected.stderr failures)
compare(status "${status}" ${SCENARIO}/expected.status failures)
if(failures)
    message(FATAL_ERROR "scenario ${SCENARIO}: output differs (${failures})")
endif()
