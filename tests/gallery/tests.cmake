# The gallery renders every widget of the UI layer and of the kits in every
# theme and text scale; the images land in the build tree to be looked at.
if(TARGET quorvin-gallery)
  add_test(NAME gallery.renders COMMAND quorvin-gallery "${CMAKE_CURRENT_BINARY_DIR}/gallery")
  set_tests_properties(gallery.renders PROPERTIES ENVIRONMENT "${QUORVIN_TEST_ENV}" TIMEOUT 600)
endif()
