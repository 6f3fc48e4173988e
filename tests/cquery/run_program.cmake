# Installs the build into a scratch prefix, builds the C program against it and runs it.
#   cmake -DBUILD_DIR=... -DSTAGE=... -DPROGRAM_SOURCE=... -DSUPPORT_DIR=... -DRULES=...
#         -DGENERATOR=... [-DSANITIZE=<flags>] -P run_program.cmake
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE}/prefix
    RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROGRAM_SOURCE} -B ${STAGE}/program -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${STAGE}/prefix -DQOR_TEST_SUPPORT=${SUPPORT_DIR}
    "-DCMAKE_C_FLAGS=${SANITIZE}" "-DCMAKE_CXX_FLAGS=${SANITIZE}"
    "-DCMAKE_EXE_LINKER_FLAGS=${SANITIZE}"
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring the C program failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${STAGE}/program RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the C program failed: ${rc}")
endif()
execute_process(COMMAND ${STAGE}/program/cquery ${RULES} RESULT_VARIABLE rc OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the C program failed: ${rc}")
endif()
