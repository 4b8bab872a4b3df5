# Print engine: printer discovery, spooler printing, raster jobs.
