# The loopback HTTPS server of the Windows update test: Debian's nginx on 127.0.0.1, run from the
# Linux side (a Windows program under Wine cannot start it), with a certificate from a CA made
# here for this run. ACTION=start makes DIR afresh and leaves in it:
#   ca.pem      the CA the Windows test trusts (and nothing else)
#   authority   "127.0.0.1:<port>" of the running server
#   root/       the folder it serves, which the test fills with the feed and the package
#   nginx.pid   the server's process id, which ACTION=stop ends
# The server listens on the loopback address only and serves files, nothing else.
if(ACTION STREQUAL "stop")
  if(EXISTS ${DIR}/nginx.pid)
    file(READ ${DIR}/nginx.pid pid)
    string(STRIP "${pid}" pid)
    if(pid MATCHES "^[0-9]+$")
      execute_process(COMMAND kill ${pid})
    endif()
  endif()
  return()
endif()

find_program(NGINX nginx PATHS /usr/sbin REQUIRED)
find_program(OPENSSL openssl REQUIRED)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/root ${DIR}/tmp)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc
                  OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${err}")
  endif()
endfunction()

# A CA and a server certificate for 127.0.0.1 signed by it, valid for two days.
set(ec -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
run(${OPENSSL} req -x509 ${ec} -keyout ca.key -out ca.pem -days 2 -subj "/CN=Varnlo test CA"
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
run(${OPENSSL} req ${ec} -keyout server.key -out server.csr -subj "/CN=127.0.0.1")
file(WRITE ${DIR}/server.ext "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                             "subjectAltName=IP:127.0.0.1,DNS:localhost\n")
run(${OPENSSL} x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial
    -out server.pem -days 2 -extfile server.ext)

# nginx binds its port before it goes into the background, so a port another process holds makes
# it exit with an error: then another port is tried.
foreach(attempt RANGE 1 20)
  string(RANDOM LENGTH 4 ALPHABET 123456789 r)
  math(EXPR port "20000 + ${r}")
  file(WRITE ${DIR}/nginx.conf
"daemon on;
master_process off;
worker_processes 1;
pid ${DIR}/nginx.pid;
error_log ${DIR}/error.log warn;
events { worker_connections 64; }
http {
  access_log ${DIR}/access.log;
  client_body_temp_path ${DIR}/tmp/body;
  proxy_temp_path ${DIR}/tmp/proxy;
  fastcgi_temp_path ${DIR}/tmp/fastcgi;
  uwsgi_temp_path ${DIR}/tmp/uwsgi;
  scgi_temp_path ${DIR}/tmp/scgi;
  default_type application/octet-stream;
  keepalive_timeout 5s;
  server {
    listen 127.0.0.1:${port} ssl;
    server_name 127.0.0.1;
    ssl_certificate ${DIR}/server.pem;
    ssl_certificate_key ${DIR}/server.key;
    root ${DIR}/root;
  }
}
")
  # Its output goes to a file: the server must hold none of ctest's pipes open.
  execute_process(COMMAND ${NGINX} -p ${DIR}/ -e ${DIR}/error.log -c ${DIR}/nginx.conf
                  INPUT_FILE /dev/null OUTPUT_FILE ${DIR}/start.log ERROR_FILE ${DIR}/start.log
                  RESULT_VARIABLE rc TIMEOUT 30)
  if(rc EQUAL 0)
    file(WRITE ${DIR}/authority "127.0.0.1:${port}")
    return()
  endif()
endforeach()
file(READ ${DIR}/start.log log)
message(FATAL_ERROR "nginx did not start: ${log}")
