# Real ODBC drivers for the test programs: one PostgreSQL server and one private ODBC
# configuration per CTest run, started before the first test that needs them and stopped
# after the last (support/odbc-fixture.sh).
set(SELVANE_ODBC_FIXTURE_DIR ${CMAKE_BINARY_DIR}/odbc-fixture)

add_test(NAME odbc_fixture_setup
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/odbc-fixture.sh setup ${SELVANE_ODBC_FIXTURE_DIR}
                 $<TARGET_FILE:selvane_odbcsetup>)
add_test(NAME odbc_fixture_cleanup
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/odbc-fixture.sh cleanup ${SELVANE_ODBC_FIXTURE_DIR})
set_tests_properties(odbc_fixture_setup PROPERTIES FIXTURES_SETUP odbc TIMEOUT 180)
set_tests_properties(odbc_fixture_cleanup PROPERTIES FIXTURES_CLEANUP odbc TIMEOUT 120)

# What every test of a program that talks ODBC gets: the fixture, and the private ODBC
# configuration instead of the machine's. (A list value does not survive test discovery, so
# each property carries one variable; the tests find the fixture from ODBCSYSINI.)
set(selvane_odbc_test_properties
    FIXTURES_REQUIRED odbc
    ENVIRONMENT "ODBCSYSINI=${SELVANE_ODBC_FIXTURE_DIR}/odbc"
    ENVIRONMENT_MODIFICATION "ODBCINI=set:${SELVANE_ODBC_FIXTURE_DIR}/odbc/user-odbc.ini")
foreach(suite odbc_tests odbcdataset_tests transfer_tests dataset_tests app_tests cli_tests)
  set(SELVANE_TEST_PROPERTIES_${suite} ${selvane_odbc_test_properties})
endforeach()
