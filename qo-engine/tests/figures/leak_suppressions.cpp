// The figure tests render documents with librsvg. fontconfig keeps the parts
// of its character sets and patterns as offsets from their owner, which the
// leak checker cannot follow, so the font set that lives for the whole
// process looks leaked to it; libxml2 drops the entity values of a document
// that its parser refuses.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:xmlParseEntityValue\n";
}
#endif
