# Deployment settings. The defaults are the demo service's, so a default build runs against
# velmora-demo-service on this machine; a production build passes the real values with -D.

set(VELMORA_LINK_URL "http://127.0.0.1:47800" CACHE STRING
    "Address of the published service-address text")
set(VELMORA_LINK_FILE_ID "1VelmoraDemoAddressFileId00000001" CACHE STRING
    "33-character identifier of the service-address file on the fallback /uc address")
set(VELMORA_ADDRESS_KEY "VelmoraDemoAddressKey32Bytes!!!!" CACHE STRING
    "32-character AES-256 key of the service-address text")
set(VELMORA_ADDRESS_IV "VelmoraDemoIV16B" CACHE STRING
    "16-character AES initialisation vector of the service-address text")
set(VELMORA_DESKTOP_PLATFORM "Windows" CACHE STRING
    "Value of the VELMORA-DESKTOP header that identifies the desktop client to the service")
set(VELMORA_BUILD_NUMBER "100" CACHE STRING
    "Build number of this application; the service announces updates by the same integer sequence")
set(VELMORA_GOOGLE_CLIENT_ID "velmora-demo-desktop" CACHE STRING "Google OAuth client identifier")
set(VELMORA_GOOGLE_CLIENT_SECRET "velmora-demo-secret" CACHE STRING "Google OAuth client secret")
set(VELMORA_GOOGLE_AUTH_URL "http://127.0.0.1:47800/oauth/authorize" CACHE STRING "Google OAuth authorization endpoint")
set(VELMORA_GOOGLE_TOKEN_URL "http://127.0.0.1:47800/oauth/token" CACHE STRING "Google OAuth token endpoint")
set(VELMORA_SUPPORT_TELEGRAM "https://t.me/velmora_support" CACHE STRING "Support chat address (Telegram)")
set(VELMORA_SUPPORT_WHATSAPP "https://wa.me/989000000000" CACHE STRING "Support chat address (WhatsApp)")
set(VELMORA_UPDATE_PUBLIC_KEY "" CACHE STRING
    "Base64 Ed25519 public key that signs update installers (empty: the demo key, for demo builds only)")
set(VELMORA_UPDATE_PUBLISHER "Velmora" CACHE STRING
    "Windows: the publisher name (signer certificate's subject) that update installers must carry")

foreach(_name VELMORA_LINK_FILE_ID VELMORA_ADDRESS_KEY VELMORA_ADDRESS_IV)
  string(LENGTH "${${_name}}" _len)
  set(_want_FILE_ID 33)
  set(_want_KEY 32)
  set(_want_IV 16)
  string(REGEX REPLACE "^VELMORA_(LINK_)?(ADDRESS_)?" "" _short "${_name}")
  if(NOT _len EQUAL ${_want_${_short}})
    message(FATAL_ERROR "${_name} must be ${_want_${_short}} characters long, it is ${_len}")
  endif()
endforeach()

# The update key. The demo key's private half is in this repository (the demo service signs its
# installer with it), so only a build for the demo service may trust it: a build for any other
# link address must name the release key, and never the demo's. The demo service listens on
# loopback only, so a plain-HTTP loopback link address is a demo build.
string(LENGTH "${VELMORA_UPDATE_PUBLIC_KEY}" _key_length)
if(NOT VELMORA_UPDATE_PUBLIC_KEY STREQUAL ""
   AND (NOT VELMORA_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=$" OR NOT _key_length EQUAL 44))
  message(FATAL_ERROR "VELMORA_UPDATE_PUBLIC_KEY must be a Base64 Ed25519 public key (32 bytes, 44 characters)")
endif()
if(NOT VELMORA_LINK_URL MATCHES "^http://(127\\.0\\.0\\.1|localhost|\\[::1\\])(:[0-9]+)?(/.*)?$")
  set(_demo_key_file ${CMAKE_CURRENT_LIST_DIR}/../demo-service/keys/update-signing-demo.pub)
  set(_demo_key "")
  if(EXISTS ${_demo_key_file})
    file(READ ${_demo_key_file} _demo_key)
    string(STRIP "${_demo_key}" _demo_key)
  endif()
  if(VELMORA_UPDATE_PUBLIC_KEY STREQUAL "")
    message(FATAL_ERROR "VELMORA_LINK_URL (${VELMORA_LINK_URL}) is not the demo service's: pass the release "
                        "key that signs update installers as VELMORA_UPDATE_PUBLIC_KEY")
  elseif(VELMORA_UPDATE_PUBLIC_KEY STREQUAL _demo_key)
    message(FATAL_ERROR "VELMORA_UPDATE_PUBLIC_KEY is the demo key, whose private half is public: "
                        "a build for ${VELMORA_LINK_URL} needs the release key")
  endif()
endif()
