# The window's built-in fonts, fetched from npm tarballs at configure time.
#
#   quillery_fonts(<target>)   embeds the six fonts into <target>
#
# Each tarball comes through quillery_npm_fetch (cmake/NpmFetch.cmake), checked
# against the registry's integrity hash pinned below. Nothing of it is committed.
#
# The fonts are embedded with the assembler's .incbin (fonts_embed.S): the
# bytes never pass through CMake or a generated source, and the program hands
# them to the toolkit without copying. QUILLERY_CODEPOINTS_JSON names Lucide's
# code point table, which the icon table is checked against at build time.

enable_language(ASM)
include(NpmFetch)

# The registry's dist.integrity values (sha512, base64) written in hex.
quillery_npm_fetch(@expo-google-fonts/ibm-plex-sans@0.4.1 expo-google-fonts-ibm-plex-sans-0.4.1.tgz
  6a596cba165bbcaa0a0d307f53c72b785558633848f7b370f4c832c8d8c5cea21235cfec511a40ed9637ed1afe211239ebb395f41590fe2a140a3010ad51916f
  plex-sans
  package/400Regular/IBMPlexSans_400Regular.ttf package/500Medium/IBMPlexSans_500Medium.ttf
  package/600SemiBold/IBMPlexSans_600SemiBold.ttf)
quillery_npm_fetch(@expo-google-fonts/ibm-plex-mono@0.4.1 expo-google-fonts-ibm-plex-mono-0.4.1.tgz
  ff2633d663d9abc35de2d4a21f44810cf11d254aa23860705604ab42f2eec3b48f87a0bb7b30739a2e9e1721d8e10690c231c398e2d204ab31ceaf190c55d502
  plex-mono
  package/400Regular/IBMPlexMono_400Regular.ttf package/600SemiBold/IBMPlexMono_600SemiBold.ttf)
quillery_npm_fetch(lucide-static@1.87.0 lucide-static-1.87.0.tgz
  3ea067fda5efd4c40b135f07a913bd881cda1fb9de8647b462ef41d49b3f3c5bf4a5e9dabf68fb2dcc87afb95fdf4b2c07570d8d6d773a4b989857cec181a3fa
  lucide
  package/font/lucide.ttf package/font/codepoints.json)

set(QUILLERY_FONT_PLEX_R ${QUILLERY_NPM_DIR}/plex-sans/package/400Regular/IBMPlexSans_400Regular.ttf)
set(QUILLERY_FONT_PLEX_M ${QUILLERY_NPM_DIR}/plex-sans/package/500Medium/IBMPlexSans_500Medium.ttf)
set(QUILLERY_FONT_PLEX_B ${QUILLERY_NPM_DIR}/plex-sans/package/600SemiBold/IBMPlexSans_600SemiBold.ttf)
set(QUILLERY_FONT_PLEX_MONO ${QUILLERY_NPM_DIR}/plex-mono/package/400Regular/IBMPlexMono_400Regular.ttf)
set(QUILLERY_FONT_PLEX_MONO_B ${QUILLERY_NPM_DIR}/plex-mono/package/600SemiBold/IBMPlexMono_600SemiBold.ttf)
set(QUILLERY_FONT_LUCIDE ${QUILLERY_NPM_DIR}/lucide/package/font/lucide.ttf)
set(QUILLERY_CODEPOINTS_JSON ${QUILLERY_NPM_DIR}/lucide/package/font/codepoints.json)

function(quillery_fonts target)
  set(fonts ${QUILLERY_FONT_PLEX_R} ${QUILLERY_FONT_PLEX_M} ${QUILLERY_FONT_PLEX_B}
            ${QUILLERY_FONT_PLEX_MONO} ${QUILLERY_FONT_PLEX_MONO_B} ${QUILLERY_FONT_LUCIDE})
  set(out ${PROJECT_BINARY_DIR}/generated/fonts_embed.S)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/fonts_embed.S.in ${out} @ONLY)
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS "${fonts}")
  target_sources(${target} PRIVATE ${out})
endfunction()
