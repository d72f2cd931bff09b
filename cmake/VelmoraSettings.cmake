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
    "Base64 Ed25519 public key that signs update installers (empty: the demo key under demo-service/keys)")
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
