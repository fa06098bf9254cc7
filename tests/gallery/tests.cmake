# The gallery renders every widget of the UI layer and of the kits in every
# theme and text scale; the images land in the build tree to be looked at.
# What it shows does not depend on the compiler, so the full render and the
# contrast check run in one tree (the test tree); another tree only renders
# each widget once, to see that all of them still build and paint.
option(QUORVIN_GALLERY_FULL "Render the gallery in every theme and text scale and check its contrast" ON)
if(TARGET quorvin-gallery AND QUORVIN_GALLERY_FULL)
  add_test(NAME gallery.renders COMMAND quorvin-gallery "${CMAKE_CURRENT_BINARY_DIR}/gallery")
  set_tests_properties(gallery.renders PROPERTIES ENVIRONMENT "${QUORVIN_TEST_ENV}" TIMEOUT 600)

  # Every text and icon the kits draw reads at 4.5:1 (3:1 large text and icons)
  # against what is under it, in every theme and text scale.
  add_test(NAME gallery.contrast COMMAND quorvin-gallery --contrast "${CMAKE_CURRENT_BINARY_DIR}/gallery-contrast")
  set_tests_properties(gallery.contrast PROPERTIES ENVIRONMENT "${QUORVIN_TEST_ENV}" TIMEOUT 600)
elseif(TARGET quorvin-gallery)
  add_test(NAME gallery.quick COMMAND quorvin-gallery --quick "${CMAKE_CURRENT_BINARY_DIR}/gallery")
  set_tests_properties(gallery.quick PROPERTIES ENVIRONMENT "${QUORVIN_TEST_ENV}" TIMEOUT 300)
endif()


# Every shell screen of every role, signed in against the sandbox and measured
# the same way. Colours do not depend on the compiler, so it runs where the
# gallery only renders quickly (the tree without sanitizers, several times
# faster), one entry per navigation table so that they run side by side.
if(TARGET quorvin-gallery AND NOT QUORVIN_GALLERY_FULL)
  add_executable(tests_gallery "${CMAKE_CURRENT_LIST_DIR}/test_route_contrast.cpp")
  target_link_libraries(tests_gallery PRIVATE quorvin_test_support quorvin_gallery_contrast)
  target_compile_definitions(tests_gallery PRIVATE
    QUORVIN_ROUTE_CONTRAST_KNOWN="${CMAKE_CURRENT_LIST_DIR}/route_contrast_known.txt")
  quorvin_precompiled_headers(tests_gallery TESTS)
  foreach(role teacher student parent school district seller buyer admin)
    add_test(NAME gallery.routes_${role} COMMAND tests_gallery route_contrast everyRouteReadsInEveryTheme:${role})
    set_tests_properties(gallery.routes_${role} PROPERTIES ENVIRONMENT "${QUORVIN_TEST_ENV}" TIMEOUT 600)
  endforeach()
endif()
