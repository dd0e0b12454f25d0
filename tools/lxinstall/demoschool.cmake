# The "--demo" step: the demo school's content is compiled in, so lxinstall needs no source tree.
file(GLOB_RECURSE LX_DEMO_CONTENT RELATIVE ${PROJECT_SOURCE_DIR}/content CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/content/*.txt ${PROJECT_SOURCE_DIR}/content/*.fon)
lx_add_library(lx_demoschool SOURCES demoschool.cpp demoschool.h
    LIBS lx_exercise_support foundation Qt6::Widgets)
set(LX_DEMO_FILES)
foreach(f IN LISTS LX_DEMO_CONTENT)
    list(APPEND LX_DEMO_FILES ${PROJECT_SOURCE_DIR}/content/${f})
endforeach()
qt_add_resources(lx_demoschool demoschool PREFIX /demo BASE ${PROJECT_SOURCE_DIR}/content FILES ${LX_DEMO_FILES})
