// CMake wants a static library to have a source of its own. The pictures themselves are compiled
// by qt_add_resources into an object library that reaches every program linking vesk_assets, so
// no Q_INIT_RESOURCE call is needed: the resources are registered before main() runs.
