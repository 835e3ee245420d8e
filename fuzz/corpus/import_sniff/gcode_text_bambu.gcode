; HEADER_BLOCK_START
; BambuStudio 01.08.04.51
; model printing time: 1h 2m; total estimated time: 1h 5m 3s
; total filament weight [g] : 12.34
