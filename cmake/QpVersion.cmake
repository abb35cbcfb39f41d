# The version as code and resources see it, generated from project(VERSION):
# the header QuillpostVersion.h (for `vantel --version` and anything else that
# shows the version) and, on Windows, the DLL's version resource.
set(QP_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(QP_VERSION_QUAD "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
configure_file(${CMAKE_CURRENT_LIST_DIR}/QuillpostVersion.h.in ${QP_GENERATED_DIR}/QuillpostVersion.h @ONLY)
if(WIN32)
  enable_language(RC)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/quillpost.rc.in ${QP_GENERATED_DIR}/quillpost.rc @ONLY)
  set(QP_VERSION_RESOURCE ${QP_GENERATED_DIR}/quillpost.rc)
endif()
