# Libraries from Debian packages (scripts/install-deps installs them).
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(CMARK_GFM REQUIRED IMPORTED_TARGET libcmark-gfm)
find_package(ICU REQUIRED COMPONENTS uc)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(date REQUIRED)
find_package(CURL REQUIRED)
find_package(GTest REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto SSL)

# The window (scripts/install-deps installs these too).
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)         # 1.86, with the GLFW/OpenGL 3 backends and FreeType builder
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_package(glfw3 3.3 REQUIRED)
find_package(X11 REQUIRED)
