# The gallery renders every widget of the UI layer and of the kits in every
# theme and text scale; the images land in the build tree to be looked at.
if(TARGET quorvin-gallery)
  add_test(NAME gallery.renders COMMAND quorvin-gallery "${CMAKE_CURRENT_BINARY_DIR}/gallery")
  set_tests_properties(gallery.renders PROPERTIES ENVIRONMENT "${QUORVIN_TEST_ENV}" TIMEOUT 600)
endif()

# Every text and icon the kits draw reads at 4.5:1 (3:1 large text and icons)
# against what is under it, in every theme and text scale.
if(TARGET quorvin-gallery)
  add_test(NAME gallery.contrast COMMAND quorvin-gallery --contrast "${CMAKE_CURRENT_BINARY_DIR}/gallery-contrast")
  set_tests_properties(gallery.contrast PROPERTIES ENVIRONMENT "${QUORVIN_TEST_ENV}" TIMEOUT 600)
endif()
