# Puts the page's own files beside the built quarry.html (run after each link):
#   cmake -DOUT=<build folder> -DSRC=<source root> -P page_files.cmake
# The service worker's cache is named after the built files' contents, so that
# a new build is fetched anew and an unchanged one stays cached.
file(MD5 "${OUT}/quarry.wasm" wasm_md5)
file(MD5 "${OUT}/quarry.data" data_md5)
file(MD5 "${OUT}/quarry.js" js_md5)
file(MD5 "${OUT}/quarry.html" html_md5)
string(MD5 stamp "${wasm_md5}${data_md5}${js_md5}${html_md5}")
string(SUBSTRING "${stamp}" 0 12 QUARRY_WEB_STAMP)
configure_file("${SRC}/web/service-worker.js" "${OUT}/service-worker.js" @ONLY)
configure_file("${SRC}/web/manifest.webmanifest" "${OUT}/manifest.webmanifest" COPYONLY)
foreach(size 64 128 256)
  configure_file("${SRC}/assets/Icons/quarry-${size}.png" "${OUT}/icons/quarry-${size}.png" COPYONLY)
endforeach()
