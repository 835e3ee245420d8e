;FLAVOR:Marlin
;TIME:6325
;Filament used: 2.5m
;GENERATOR.NAME:Cura_SteamEngine
;TIME_ELAPSED:1.5
