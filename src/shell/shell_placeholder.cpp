// The shell layer starts here; identity and navigation add their sources.
