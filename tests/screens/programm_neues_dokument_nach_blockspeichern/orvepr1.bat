CLS
D:
CD \WERKZEUG
call TOOL.BAT 
D:
CD \
ORVELLED 
D:
CD \
