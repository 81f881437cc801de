# payoutcalc.exe copied alone into an empty folder: the basic commands, exact bytes (no CR),
# exit statuses, a file read by its UTF-8 name, and the comma separator.
#   cmake -DWINE=wine -DPROGRAM=payoutcalc.exe -DWORK=DIR -P payoutcalc_smoke.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${PROGRAM} DESTINATION ${WORK})
get_filename_component(exe ${PROGRAM} NAME)

function(check name status out)
  execute_process(COMMAND ${WINE} ${WORK}/${exe} ${ARGN} WORKING_DIRECTORY ${WORK}
                  INPUT_FILE ${WORK}/input.csv RESULT_VARIABLE got_status
                  OUTPUT_VARIABLE got_out ERROR_VARIABLE got_err)
  if(NOT got_status STREQUAL status OR NOT got_out STREQUAL out)
    message(SEND_ERROR "${name}: status ${got_status}, expected ${status}\n"
                       "out [${got_out}]\nexpected [${out}]\nerr [${got_err}]")
  endif()
endfunction()

set(header "win,draw,loss,target,rate,win_at_target,draw_at_target,loss_at_target,error\n")
file(WRITE ${WORK}/input.csv "2.10,3.20,3.40\r\n1.80,3.50,3.40,0.895\n")
file(WRITE "${WORK}/赔付 odds.csv" "2,3,4\n")

check(rate 0 "0.9235\n" rate 2.10 3.20 3.40)
check(convert 0 "2.035 3.101 3.295\n" convert 0.9235 0.895 2.10 3.20 3.40)
check(quote 0 "0.9235\n2.035 3.101 3.295\n" quote 2.10 3.20 3.40)
check(comma 0 "0,9235\n2,047 3,119 3,313\n" --separator , quote 2,10 3,20 3,40 0,9)
check(error 1 "" rate abc 3 4)
check(refused 3 "" rate 2 -3 4)
check(usage 2 "" rates 1 2 3)
check(batch_stdin 0 "${header}2.10,3.20,3.40,0.895,0.9235,2.035,3.101,3.295,\n1.80,3.50,3.40,0.895,0.8808,1.829,3.556,3.455,\n"
      batch)
check(batch_utf8_name 0 "${header}2,3,4,0.895,0.9231,1.939,2.909,3.878,\n" batch "赔付 odds.csv")
