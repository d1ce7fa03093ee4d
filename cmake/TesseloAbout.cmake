# The values the about page shows and opens: who makes Tesselo, how to reach them, and the web
# addresses of the project. Change them here; they are compiled into MyAboutConfig.h.
set(TESSELO_ABOUT_DEVELOPER      "Wendrick")
set(TESSELO_ABOUT_EMAIL          "dev@tesselo.app")
set(TESSELO_ABOUT_GITHUB         "github.com/TesseloMusic")
set(TESSELO_ABOUT_COOLAPK        "Tesselo 开发组")
set(TESSELO_ABOUT_GROUP_NUMBER   "800800800")
set(TESSELO_ABOUT_GROUP_URL      "https://tesselo.app/group/")
set(TESSELO_ABOUT_REGISTRATION   "备案号：TESSELO-2024-0001")
set(TESSELO_ABOUT_RIGHTS         "Copyright © 2024 Tesselo. All rights reserved.")
set(TESSELO_ABOUT_DOWNLOAD_URL   "https://tesselo.app/")
set(TESSELO_ABOUT_SOURCE_URL     "https://github.com/TesseloMusic/")
set(TESSELO_ABOUT_HELP_URL       "https://tesselo.app/help/")
set(TESSELO_ABOUT_AGREEMENT_URL  "https://tesselo.app/agreement.html")
set(TESSELO_ABOUT_PRIVACY_URL    "https://tesselo.app/privacy.html")
set(TESSELO_ABOUT_REGISTRY_URL   "https://tesselo.app/registration/")
# The help article for e-mail codes that do not arrive (sign-in and account pages).
set(TESSELO_ABOUT_EMAIL_CODE_HELP_URL "https://tesselo.app/help/email-code.html")

configure_file(${CMAKE_CURRENT_LIST_DIR}/MyAboutConfig.h.in ${CMAKE_BINARY_DIR}/generated/about/MyAboutConfig.h @ONLY)
add_library(tesselo_about_config INTERFACE)
target_include_directories(tesselo_about_config INTERFACE ${CMAKE_BINARY_DIR}/generated/about)
