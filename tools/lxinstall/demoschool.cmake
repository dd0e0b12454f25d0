# The "--demo" step: the demo school's content is compiled in, so lxinstall needs no source tree;
# its pictures are the exercise forms' own drawings.
file(GLOB_RECURSE LX_DEMO_CONTENT CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/content/*.txt ${PROJECT_SOURCE_DIR}/content/*.fon)
target_link_libraries(lx_install PUBLIC lx_exercise_support)
qt_add_resources(lx_install demoschool PREFIX /demo BASE ${PROJECT_SOURCE_DIR}/content FILES ${LX_DEMO_CONTENT})
