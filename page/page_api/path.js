  // ---- path ---------------------------------------------------------------

  const BaseDirectory = Object.freeze({
    Audio: 1, Cache: 2, Config: 3, Data: 4, LocalData: 5, Document: 6, Download: 7, Picture: 8,
    Public: 9, Video: 10, Resource: 11, Temp: 12, AppConfig: 13, AppData: 14, AppLocalData: 15,
    AppCache: 16, AppLog: 17, Desktop: 18, Executable: 19, Font: 20, Home: 21, Runtime: 22, Template: 23
  })

  const directory = (name) => async () => invoke('plugin:path|resolve_directory', { directory: BaseDirectory[name] })

  const pathModule = {
    appCacheDir: directory('AppCache'),
    appConfigDir: directory('AppConfig'),
    appDataDir: directory('AppData'),
    appLocalDataDir: directory('AppLocalData'),
    appLogDir: directory('AppLog'),
    audioDir: directory('Audio'),
    async basename(path, ext) {
      return invoke('plugin:path|basename', { path, ext })
    },
    cacheDir: directory('Cache'),
    configDir: directory('Config'),
    dataDir: directory('Data'),
    // Read from the path module's page data: no call to the native side.
    delimiter() {
      return bridge().plugins.path.delimiter
    },
    desktopDir: directory('Desktop'),
    async dirname(path) {
      return invoke('plugin:path|dirname', { path })
    },
    documentDir: directory('Document'),
    downloadDir: directory('Download'),
    executableDir: directory('Executable'),
    async extname(path) {
      return invoke('plugin:path|extname', { path })
    },
    fontDir: directory('Font'),
    homeDir: directory('Home'),
    async isAbsolute(path) {
      return invoke('plugin:path|is_absolute', { path })
    },
    async join(...paths) {
      return invoke('plugin:path|join', { paths })
    },
    localDataDir: directory('LocalData'),
    async normalize(path) {
      return invoke('plugin:path|normalize', { path })
    },
    pictureDir: directory('Picture'),
    publicDir: directory('Public'),
    async resolve(...paths) {
      return invoke('plugin:path|resolve', { paths })
    },
    async resolveResource(resourcePath) {
      return invoke('plugin:path|resolve_directory', { directory: BaseDirectory.Resource, path: resourcePath })
    },
    resourceDir: directory('Resource'),
    runtimeDir: directory('Runtime'),
    sep() {
      return bridge().plugins.path.sep
    },
    tempDir: directory('Temp'),
    templateDir: directory('Template'),
    videoDir: directory('Video')
  }

